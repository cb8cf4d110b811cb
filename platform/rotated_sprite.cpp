#include "platform/rotated_sprite.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
#if defined(__SSE2__)
constexpr bool kHasFourWide = true;
// Two canvas pixels as eight 16-bit channels (blue, green, red, spare, twice).
// Every channel: floor((a * (256 - weight) + b * weight) / 256), weights in 0..256; no sum
// passes 65280, so 16 bits hold it.
__m128i MixChannels(__m128i a, __m128i b, __m128i weight) {
  __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(256), weight);
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, inverse), _mm_mullo_epi16(b, weight)), 8);
}
#else
constexpr bool kHasFourWide = false;
#endif

// One pixel: two channels at a time (red with blue, alpha with green), weights in 0..256.
uint32_t Lerp(uint32_t a, uint32_t b, uint32_t weight) {
  uint32_t redBlue =
      (((a & 0xff00ffu) * (256u - weight) + (b & 0xff00ffu) * weight) >> 8) & 0xff00ffu;
  uint32_t alphaGreen =
      (((a >> 8) & 0xff00ffu) * (256u - weight) + ((b >> 8) & 0xff00ffu) * weight) & 0xff00ff00u;
  return redBlue | alphaGreen;
}

// How much of the sprite's colour lands: the opacity scaled by the pixel's alpha, 0..255.
// (x * 0x8081) >> 23 is x / 255 for every x below 65536.
uint32_t Weight(uint32_t source, uint32_t opacity, bool opaque) {
  if (opaque) return opacity;
  return ((source >> 24) * opacity * 0x8081u) >> 23;
}

// The sprite's colour over a canvas whose colours sit at shifts 16, 8 and 0 (both channel
// pairs at once).
uint32_t BlendRgb(uint32_t target, uint32_t source, uint32_t weight, bool additive) {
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

template <bool kFourWide>
void Draw(const CanvasPixels& canvas, const SpriteSheetPart& sprite, const SpritePlacement& place) {
  if (sprite.pixels == nullptr || canvas.pixels == nullptr || place.scale <= 0.0) return;
  if (sprite.width <= 0 || sprite.height <= 0) return;
  bool copies = place.blend == SpriteBlend::Copy && !place.transparent;
  bool opaque = !place.transparent;
  bool additive = place.blend == SpriteBlend::Add;
  uint32_t opacity = place.blend == SpriteBlend::Copy
                         ? 255u
                         : static_cast<uint32_t>(std::clamp(place.opacity, 0, 255));
  if (!copies && opacity == 0) return;

  // Pixel centres of the canvas mapped back into the sprite: the inverse of turning the
  // sprite's half extents clockwise by `angle` and scaling them.
  double scale = place.scale, x = place.x, y = place.y;
  double cosine = std::cos(place.angle), sine = std::sin(place.angle);
  double halfWidth = sprite.width * scale / 2, halfHeight = sprite.height * scale / 2;
  double reachX = std::abs(halfWidth * cosine) + std::abs(halfHeight * sine);
  double reachY = std::abs(halfWidth * sine) + std::abs(halfHeight * cosine);
  int left = std::max(0, static_cast<int>(std::floor(x - reachX)));
  int right = std::min(canvas.width - 1, static_cast<int>(std::ceil(x + reachX)));
  int top = std::max(0, static_cast<int>(std::floor(y - reachY)));
  int bottom = std::min(canvas.height - 1, static_cast<int>(std::ceil(y + reachY)));
  if (left > right || top > bottom) return;
  double stepU = cosine / scale, stepV = -sine / scale;  // along a canvas row
  double rowU = sine / scale, rowV = cosine / scale;     // down a canvas column
  double width = sprite.width, height = sprite.height;
  // A mirrored sprite is the plain one read from its right edge leftwards.
  double flip = place.mirrored ? -1.0 : 1.0;

  const int redShift = canvas.redShift, greenShift = canvas.greenShift,
            blueShift = canvas.blueShift;
  const bool canvasIsRgb = redShift == 16 && greenShift == 8 && blueShift == 0;
  const bool smooth = place.smooth;
  const int lastU = sprite.width - 1, lastV = sprite.height - 1;
  auto texelAddress = [&](int u, int v) {
    return reinterpret_cast<const uint32_t*>(sprite.pixels + (sprite.y + v) * sprite.pitch) +
           sprite.x + u;
  };
  auto texel = [&](int u, int v) {
    return *texelAddress(std::clamp(u, 0, lastU), std::clamp(v, 0, lastV));
  };
  // Where a sampling point needs no clamping: bilinear reads one texel right and one below.
  const int innerU = smooth ? lastU - 1 : lastU, innerV = smooth ? lastV - 1 : lastV;
  auto inside = [&](int32_t u, int32_t v) {
    int u0 = u >> 16, v0 = v >> 16;
    return u0 >= 0 && v0 >= 0 && u0 <= innerU && v0 <= innerV;
  };
  constexpr double kOne = 65536.0;  // texel coordinates in 16.16 fixed point
  auto fixedStepU = static_cast<int32_t>(std::lround(flip * stepU * kOne));
  auto fixedStepV = static_cast<int32_t>(std::lround(stepV * kOne));

  // One canvas pixel from the sampling point (u, v).
  auto onePixel = [&](uint32_t* target, int32_t u, int32_t v) {
    int u0 = u >> 16, v0 = v >> 16;  // floor, also below zero
    uint32_t source = 0;
    if (smooth) {
      uint32_t a, b, c, d;
      if (inside(u, v)) {
        const uint32_t* upper = texelAddress(u0, v0);
        const auto* lower = reinterpret_cast<const uint32_t*>(
            reinterpret_cast<const uint8_t*>(upper) + sprite.pitch);
        a = upper[0], b = upper[1], c = lower[0], d = lower[1];
      } else {
        a = texel(u0, v0), b = texel(u0 + 1, v0), c = texel(u0, v0 + 1), d = texel(u0 + 1, v0 + 1);
      }
      if (!copies && !opaque && ((a | b | c | d) >> 24) == 0) return;
      auto wu = static_cast<uint32_t>((u >> 8) & 0xff), wv = static_cast<uint32_t>((v >> 8) & 0xff);
      source = Lerp(Lerp(a, b, wu), Lerp(c, d, wu), wv);
    } else {
      source = texel(u0, v0);
    }
    if (copies) {
      *target = canvasIsRgb
                    ? source & 0xffffffu
                    : ((source >> 16) & 0xff) << redShift | ((source >> 8) & 0xff) << greenShift |
                          (source & 0xff) << blueShift;
      return;
    }
    uint32_t weight = Weight(source, opacity, opaque);
    if (weight == 0) return;
    if (canvasIsRgb) {
      *target = BlendRgb(*target, source, weight, additive);
      return;
    }
    uint32_t out = 0;
    for (auto [from, to] : {std::pair{16, redShift}, {8, greenShift}, {0, blueShift}}) {
      uint32_t s = (source >> from) & 0xff, d = (*target >> to) & 0xff;
      uint32_t mixed =
          additive ? std::min(d + s * weight / 255, 255u) : (s * weight + d * (255 - weight)) / 255;
      out |= mixed << to;
    }
    *target = out;
  };

#if defined(__SSE2__)
  // Four canvas pixels whose sampling points all lie where no clamping is needed: the same
  // arithmetic as one pixel's, a channel to a lane, two pixels to a register.
  const __m128i zero = _mm_setzero_si128();
  const __m128i colourOnly = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
  const __m128i opacityChannels = _mm_set1_epi16(static_cast<short>(opacity));
  auto twoPixels = [&](__m128i source, __m128i canvasChannels) {
    __m128i weight = opacityChannels;
    if (!opaque) {
      // Each pixel's alpha in its four channels, times the opacity, over 255 exactly.
      __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, 0xff), 0xff);
      __m128i scaled = _mm_mullo_epi16(alpha, opacityChannels);
      weight = _mm_srli_epi16(
          _mm_add_epi16(_mm_add_epi16(scaled, _mm_set1_epi16(1)), _mm_srli_epi16(scaled, 8)), 8);
    }
    __m128i weight256 = _mm_add_epi16(weight, _mm_srli_epi16(weight, 7));
    __m128i blended =
        additive
            ? _mm_min_epi16(_mm_add_epi16(canvasChannels,
                                          _mm_srli_epi16(_mm_mullo_epi16(source, weight256), 8)),
                            _mm_set1_epi16(255))  // past 255 a channel saturates
            : MixChannels(canvasChannels, source, weight256);
    blended = _mm_and_si128(blended, colourOnly);
    __m128i untouched = _mm_cmpeq_epi16(weight, zero);
    return _mm_or_si128(_mm_andnot_si128(untouched, blended),
                        _mm_and_si128(untouched, canvasChannels));
  };
  const __m128i laneStepsU = _mm_setr_epi32(0, fixedStepU, 2 * fixedStepU, 3 * fixedStepU);
  const __m128i laneStepsV = _mm_setr_epi32(0, fixedStepV, 2 * fixedStepV, 3 * fixedStepV);
  // Each lane's bilinear weight, 0..255, in both 16-bit halves: a pixel's channel pair.
  auto weights = [&](int32_t start, __m128i laneSteps) {
    __m128i fraction = _mm_and_si128(
        _mm_srli_epi32(_mm_add_epi32(_mm_set1_epi32(start), laneSteps), 8), _mm_set1_epi32(0xff));
    return _mm_or_si128(fraction, _mm_slli_epi32(fraction, 16));
  };
  auto fourPixels = [&](uint32_t* target, int32_t u, int32_t v) {
    const uint32_t* upper[4];
    for (int lane = 0; lane < 4; ++lane) {
      upper[lane] = texelAddress((u + lane * fixedStepU) >> 16, (v + lane * fixedStepV) >> 16);
    }
    auto below = [&](const uint32_t* above) {
      return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(above) +
                                               sprite.pitch);
    };
    auto texelPair = [](const uint32_t* leftTexel) {
      return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(leftTexel));
    };
    __m128i a = zero, b = zero, c = zero, d = zero;
    if (smooth) {
      // Each lane's texel and its right neighbour in one load: [a b] above, [c d] below,
      // turned into one register per corner.
      auto corners = [&](bool lower, __m128i& leftFour, __m128i& rightFour) {
        auto pair = [&](int lane) { return texelPair(lower ? below(upper[lane]) : upper[lane]); };
        __m128i first = _mm_unpacklo_epi32(pair(0), pair(1));  // left 0, left 1, right 0, right 1
        __m128i second = _mm_unpacklo_epi32(pair(2), pair(3));
        leftFour = _mm_unpacklo_epi64(first, second);
        rightFour = _mm_unpackhi_epi64(first, second);
      };
      corners(false, a, b);
      corners(true, c, d);
    } else {
      auto at = [&](int lane) { return static_cast<int>(*upper[lane]); };
      a = _mm_setr_epi32(at(0), at(1), at(2), at(3));
    }
    // Nothing to blend where every texel read is clear.
    if (!copies && !opaque) {
      __m128i alphas =
          _mm_and_si128(smooth ? _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)) : a,
                        _mm_set1_epi32(static_cast<int>(0xff000000u)));
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero)) == 0xffff) return;
    }
    __m128i sampled[2] = {_mm_unpacklo_epi8(a, zero), _mm_unpackhi_epi8(a, zero)};
    if (smooth) {
      __m128i across = weights(u, laneStepsU), down = weights(v, laneStepsV);
      // Pixels 0 and 1 from the low halves, 2 and 3 from the high.
      __m128i acrossPair[2] = {_mm_unpacklo_epi32(across, across),
                               _mm_unpackhi_epi32(across, across)};
      __m128i downPair[2] = {_mm_unpacklo_epi32(down, down), _mm_unpackhi_epi32(down, down)};
      __m128i bHalves[2] = {_mm_unpacklo_epi8(b, zero), _mm_unpackhi_epi8(b, zero)};
      __m128i cHalves[2] = {_mm_unpacklo_epi8(c, zero), _mm_unpackhi_epi8(c, zero)};
      __m128i dHalves[2] = {_mm_unpacklo_epi8(d, zero), _mm_unpackhi_epi8(d, zero)};
      for (int half = 0; half < 2; ++half) {
        sampled[half] = MixChannels(MixChannels(sampled[half], bHalves[half], acrossPair[half]),
                                    MixChannels(cHalves[half], dHalves[half], acrossPair[half]),
                                    downPair[half]);
      }
    }
    auto* canvasFour = reinterpret_cast<__m128i*>(target);
    __m128i result;
    if (copies) {
      result = _mm_and_si128(_mm_packus_epi16(sampled[0], sampled[1]), _mm_set1_epi32(0xffffff));
    } else {
      __m128i current = _mm_loadu_si128(canvasFour);
      result = _mm_packus_epi16(twoPixels(sampled[0], _mm_unpacklo_epi8(current, zero)),
                                twoPixels(sampled[1], _mm_unpackhi_epi8(current, zero)));
    }
    _mm_storeu_si128(canvasFour, result);
  };
#else
  auto fourPixels = [&](uint32_t*, int32_t, int32_t) {};
#endif

  for (int py = top; py <= bottom; ++py) {
    // Sprites land all over a canvas larger than the cache: ask for the next row's pixels
    // while this row is drawn.
    if (py < bottom) {
      const uint8_t* nextRow = canvas.pixels + (py + 1) * canvas.pitch + left * 4;
      for (int byte = 0; byte <= (right - left) * 4; byte += 64)
        __builtin_prefetch(nextRow + byte, 1);
    }
    double dy = py + 0.5 - y, dx = left + 0.5 - x;
    double startU = dx * stepU + dy * rowU + width / 2;
    double startV = dx * stepV + dy * rowV + height / 2;
    // The run of this row whose centres fall inside the sprite: 0 <= u < width, 0 <= v < height.
    double first = 0, last = right - left;
    auto limit = [&](double start, double step, double size) {
      if (std::abs(step) < 1e-12) {
        if (start < 0 || start >= size) last = -1;
        return;
      }
      double a = (0 - start) / step, b = (size - start) / step;
      first = std::max(first, std::ceil(std::min(a, b) - 1e-9));
      last = std::min(last, std::floor(std::max(a, b) - 1e-9));
    };
    limit(startU, stepU, width);
    limit(startV, stepV, height);
    if (first > last) continue;
    // Nearest sampling of a mirrored row takes texel w-1-floor(u), just left of w-u.
    double firstU = startU + first * stepU;
    if (place.mirrored) firstU = width - firstU - (smooth ? 0.0 : 1.0 / 65536.0);
    // Sampling points sit on texel centres: bilinear weights count from half a texel in.
    double centre = smooth ? 0.5 : 0.0;
    auto u = static_cast<int32_t>(std::lround((firstU - centre) * kOne));
    auto v = static_cast<int32_t>(std::lround((startV + first * stepV - centre) * kOne));
    auto* target = reinterpret_cast<uint32_t*>(canvas.pixels + py * canvas.pitch) + left +
                   static_cast<int>(first);
    for (int k = static_cast<int>(first), end = static_cast<int>(last); k <= end;) {
      // The sampling points move in a straight line, so the first and the fourth bound the
      // four between.
      if (kFourWide && kHasFourWide && canvasIsRgb && k + 3 <= end && inside(u, v) &&
          inside(u + 3 * fixedStepU, v + 3 * fixedStepV)) {
        fourPixels(target, u, v);
        k += 4, target += 4, u += 4 * fixedStepU, v += 4 * fixedStepV;
      } else {
        onePixel(target, u, v);
        k += 1, target += 1, u += fixedStepU, v += fixedStepV;
      }
    }
  }
}
}  // namespace

void DrawRotatedSprite(const CanvasPixels& canvas, const SpriteSheetPart& sprite,
                       const SpritePlacement& place) {
  Draw<true>(canvas, sprite, place);
}

void DrawRotatedSpriteOnePixelAtATime(const CanvasPixels& canvas, const SpriteSheetPart& sprite,
                                      const SpritePlacement& place) {
  Draw<false>(canvas, sprite, place);
}
