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
// The wide loops keep each pixel's channels in 16-bit lanes, in two registers: blue and red
// (the pixel masked with 0x00ff00ff), green and alpha (shifted down a byte). Every mix is
//   floor((a * (256 - w) + b * w) / 256) = a + floor((b - a) * w / 256),
// channels in 0..255, w in 0..256: (b - a) * 128 and 2w fit in 16 signed bits, and the high
// half of their product is floor((b - a) * w / 256), below zero too. So one multiply per
// channel, where the one-pixel loop's sum takes two.
inline __m128i Mix(__m128i a, __m128i b, __m128i weight2) {
  return _mm_add_epi16(a, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(b, a), 7), weight2));
}

inline __m128i BlueRed(__m128i pixels) { return _mm_and_si128(pixels, _mm_set1_epi32(0x00ff00ff)); }
inline __m128i GreenAlpha(__m128i pixels) { return _mm_srli_epi16(pixels, 8); }
inline __m128i Pixels(__m128i blueRed, __m128i greenAlpha) {
  return _mm_or_si128(blueRed, _mm_slli_epi16(greenAlpha, 8));
}

// Four sampled pixels over four canvas pixels, as the one-pixel loop blends them.
inline __m128i BlendFour(__m128i blueRed, __m128i greenAlpha, __m128i current, uint32_t opacity,
                         bool copies, bool opaque, bool additive) {
  const __m128i colours = _mm_set1_epi32(0xffffff);
  if (copies) return _mm_and_si128(Pixels(blueRed, greenAlpha), colours);
  // Each pixel's weight in both halves of its lane, for both of its channel pairs.
  const __m128i opacities = _mm_set1_epi16(static_cast<short>(opacity));
  __m128i weight = opacities;
  if (!opaque) {
    // Alpha times opacity over 255: (x * 0x8081) >> 23, as one pixel's.
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(greenAlpha, 0xf5), 0xf5);
    __m128i scaled = _mm_mullo_epi16(alpha, opacities);
    weight = _mm_srli_epi16(_mm_mulhi_epu16(scaled, _mm_set1_epi16(-0x7f7f)), 7);
  }
  __m128i weight2 = _mm_slli_epi16(_mm_add_epi16(weight, _mm_srli_epi16(weight, 7)), 1);
  __m128i blended;
  if (additive) {
    // The sprite's share of each channel, added with saturation at 255.
    __m128i share = Pixels(_mm_mulhi_epi16(_mm_slli_epi16(blueRed, 7), weight2),
                           _mm_mulhi_epi16(_mm_slli_epi16(greenAlpha, 7), weight2));
    blended = _mm_adds_epu8(current, share);
  } else {
    blended = Pixels(Mix(BlueRed(current), blueRed, weight2),
                     Mix(GreenAlpha(current), greenAlpha, weight2));
  }
  blended = _mm_and_si128(blended, colours);
  // A pixel with no weight keeps everything, its spare byte too.
  __m128i untouched = _mm_cmpeq_epi32(weight, _mm_setzero_si128());
  return _mm_or_si128(_mm_andnot_si128(untouched, blended), _mm_and_si128(untouched, current));
}

#endif

}  // namespace sprite_blend
