// How one sprite pixel lands on one canvas pixel: what a blended texture draw does, in integer
// arithmetic that gives the same result everywhere. Shared by the loops that write sprites
// straight into the canvas, so that a turned sprite and an unturned one blend alike.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sprite_blend {

// a * (256 - weight) + b * weight, over 256, for both channel pairs of a 32-bit pixel at once
// (red with blue, alpha with green); weights in 0..256.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t weight) {
  uint32_t redBlue =
      (((a & 0xff00ffu) * (256u - weight) + (b & 0xff00ffu) * weight) >> 8) & 0xff00ffu;
  uint32_t alphaGreen =
      (((a >> 8) & 0xff00ffu) * (256u - weight) + ((b >> 8) & 0xff00ffu) * weight) & 0xff00ff00u;
  return redBlue | alphaGreen;
}

// How much of the sprite's colour lands: the opacity scaled by the pixel's alpha, 0..255.
// (x * 0x8081) >> 23 is x / 255 for every x below 65536.
inline uint32_t Weight(uint32_t source, uint32_t opacity, bool opaque) {
  if (opaque) return opacity;
  return ((source >> 24) * opacity * 0x8081u) >> 23;
}

// The sprite's colour (ARGB) over a canvas pixel whose colours sit at shifts 16, 8 and 0.
inline uint32_t BlendRgb(uint32_t target, uint32_t source, uint32_t weight, bool additive) {
  uint32_t weight256 = weight + (weight >> 7);
  if (!additive) return Lerp(target, source, weight256) & 0xffffffu;
  // Added channels that pass 255 carry into the bit above them; a carry saturates.
  uint32_t redBlue = (target & 0xff00ffu) + ((((source & 0xff00ffu) * weight256) >> 8) & 0xff00ffu);
  uint32_t green = (target & 0xff00u) + ((((source & 0xff00u) * weight256) >> 8) & 0xff00u);
  uint32_t carries = redBlue & 0x1000100u;
  redBlue = (redBlue | (carries - (carries >> 8))) & 0xff00ffu;
  green = (green & 0x10000u) != 0 ? 0xff00u : green;
  return redBlue | green;
}

// The same over a canvas whose colours sit at any byte shifts, one channel at a time: the
// colour exactly weighted by weight / 255.
inline uint32_t BlendAnyLayout(uint32_t target, uint32_t source, uint32_t weight, bool additive,
                               int redShift, int greenShift, int blueShift) {
  uint32_t out = 0;
  for (auto [from, to] : {std::pair{16, redShift}, {8, greenShift}, {0, blueShift}}) {
    uint32_t s = (source >> from) & 0xff, d = (target >> to) & 0xff;
    uint32_t mixed =
        additive ? std::min(d + s * weight / 255, 255u) : (s * weight + d * (255 - weight)) / 255;
    out |= mixed << to;
  }
  return out;
}

// A sprite pixel's colour (ARGB) in the canvas's layout, with a clear spare byte.
inline uint32_t ToLayout(uint32_t source, int redShift, int greenShift, int blueShift) {
  return ((source >> 16) & 0xff) << redShift | ((source >> 8) & 0xff) << greenShift |
         (source & 0xff) << blueShift;
}

#if defined(__SSE2__)
// Every channel: floor((a * (256 - weight) + b * weight) / 256), weights in 0..256, eight
// 16-bit channels (two pixels) at a time; no sum passes 65280, so 16 bits hold it.
inline __m128i MixChannels(__m128i a, __m128i b, __m128i weight) {
  __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(256), weight);
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, inverse), _mm_mullo_epi16(b, weight)), 8);
}

// BlendRgb for two pixels as eight 16-bit channels (blue, green, red, spare, twice): `source`
// the sprite's, `canvas` the canvas's; `opacity` in every channel. A pixel whose weight is 0
// keeps the canvas's channels as they were, spare byte included.
inline __m128i BlendTwoPixels(__m128i source, __m128i canvas, __m128i opacity, bool opaque,
                              bool additive) {
  const __m128i zero = _mm_setzero_si128();
  __m128i weight = opacity;
  if (!opaque) {
    // Each pixel's alpha in its four channels, times the opacity, over 255 exactly.
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, 0xff), 0xff);
    __m128i scaled = _mm_mullo_epi16(alpha, opacity);
    weight = _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(scaled, _mm_set1_epi16(1)), _mm_srli_epi16(scaled, 8)), 8);
  }
  __m128i weight256 = _mm_add_epi16(weight, _mm_srli_epi16(weight, 7));
  __m128i blended =
      additive ? _mm_min_epi16(
                     _mm_add_epi16(canvas, _mm_srli_epi16(_mm_mullo_epi16(source, weight256), 8)),
                     _mm_set1_epi16(255))  // past 255 a channel saturates
               : MixChannels(canvas, source, weight256);
  blended = _mm_and_si128(blended, _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1));
  __m128i untouched = _mm_cmpeq_epi16(weight, zero);
  return _mm_or_si128(_mm_andnot_si128(untouched, blended), _mm_and_si128(untouched, canvas));
}
#endif

}  // namespace sprite_blend
