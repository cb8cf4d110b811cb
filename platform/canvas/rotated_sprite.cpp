#include "platform/canvas/rotated_sprite.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// The eight-wide loop is compiled for AVX2 function by function and chosen at run time, so the
// program as a whole still runs on any x86-64. (AVX2 brings no fused multiply-add: the row
// set-up's doubles round the same in every loop.)
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KELVARO_HAS_EIGHT_WIDE 1
#define KELVARO_AVX2 __attribute__((target("avx2")))
#endif

#include "platform/canvas/sprite_blend.h"

namespace {
using namespace sprite_blend;

constexpr double kOne = 65536.0;  // texel coordinates in 16.16 fixed point

// What every row of one draw shares.
struct Frame {
  // The canvas, and the columns and rows the turned sprite may cover.
  uint8_t* canvas = nullptr;
  int canvasPitch = 0;
  int left = 0, right = 0, top = 0, bottom = 0;
  // Pixel centres of the canvas mapped back into the sprite: u (across the sprite) and v
  // (down it) move by step along a canvas row and by row down a canvas column.
  double y = 0, stepU = 0, stepV = 0, rowU = 0, rowV = 0;
  double width = 0, height = 0, halfWidth = 0, halfHeight = 0;
  double acrossU = 0, acrossV = 0;  // from the centre of column `left` to the sprite's centre
  bool mirrored = false;
  // The sprite's texels.
  const uint8_t* origin = nullptr;  // texel (0, 0)
  int pitch = 0;
  int lastU = 0, lastV = 0;
  int innerU = 0, innerV = 0;  // the last texel a sampling point may start at unclamped
  int32_t fixedStepU = 0, fixedStepV = 0;
  // How it lands.
  uint32_t opacity = 0;
  bool copies = false, opaque = false, additive = false, smooth = false;
  int redShift = 16, greenShift = 8, blueShift = 0;
  bool rgb = true;  // red at 16, green at 8, blue at 0: the layout the wide loops blend
};

// The pixels of one canvas row whose centres fall inside the sprite.
struct Run {
  uint32_t* target = nullptr;  // the first of them
  int count = 0;
  int32_t u = 0, v = 0;  // its sampling point, 16.16
};

// Sampling points wrap where a step is absurdly large (a sprite scaled to nothing), as
// int32_t arithmetic would if it were allowed to overflow.
int32_t Advance(int32_t point, int32_t step) {
  return static_cast<int32_t>(static_cast<uint32_t>(point) + static_cast<uint32_t>(step));
}

// std::lround (halves away from zero) without the library call or a branch: the row set-up
// showed in the profile. What does not fit an int32_t still goes to the library.
int32_t RoundToFixed(double value) {
  if (!(std::abs(value) < 2147483648.0)) return static_cast<int32_t>(std::lround(value));
  auto whole = static_cast<int32_t>(value);  // towards zero
  double rest = value - whole;               // exact
  return whole + static_cast<int32_t>(rest >= 0.5) - static_cast<int32_t>(rest <= -0.5);
}

bool Prepare(const CanvasPixels& canvas, const SpriteSheetPart& sprite,
             const SpritePlacement& place, Frame& f) {
  if (sprite.pixels == nullptr || canvas.pixels == nullptr) return false;
  if (!(place.scale > 0.0) || !std::isfinite(place.scale) || !std::isfinite(place.angle)) {
    return false;
  }
  if (sprite.width <= 0 || sprite.height <= 0) return false;
  f.copies = place.blend == SpriteBlend::Copy && !place.transparent;
  f.opaque = !place.transparent;
  f.additive = place.blend == SpriteBlend::Add;
  f.opacity = place.blend == SpriteBlend::Copy
                  ? 255u
                  : static_cast<uint32_t>(std::clamp(place.opacity, 0, 255));
  if (!f.copies && f.opacity == 0) return false;

  // Pixel centres of the canvas mapped back into the sprite: the inverse of turning the
  // sprite's half extents clockwise by `angle` and scaling them.
  double scale = place.scale, x = place.x;
  f.y = place.y;
  double cosine = std::cos(place.angle), sine = std::sin(place.angle);
  double halfWidth = sprite.width * scale / 2, halfHeight = sprite.height * scale / 2;
  double reachX = std::abs(halfWidth * cosine) + std::abs(halfHeight * sine);
  double reachY = std::abs(halfWidth * sine) + std::abs(halfHeight * cosine);
  // Limited to the canvas as doubles first: a huge scale reaches past any int.
  auto nearCanvas = [](double at, int size) {
    return static_cast<int>(std::clamp(at, -1.0, static_cast<double>(size) + 1));
  };
  f.left = std::max(0, nearCanvas(std::floor(x - reachX), canvas.width));
  f.right = std::min(canvas.width - 1, nearCanvas(std::ceil(x + reachX), canvas.width));
  f.top = std::max(0, nearCanvas(std::floor(f.y - reachY), canvas.height));
  f.bottom = std::min(canvas.height - 1, nearCanvas(std::ceil(f.y + reachY), canvas.height));
  if (f.left > f.right || f.top > f.bottom) return false;
  f.stepU = cosine / scale, f.stepV = -sine / scale;  // along a canvas row
  f.rowU = sine / scale, f.rowV = cosine / scale;     // down a canvas column
  f.width = sprite.width, f.height = sprite.height;
  f.halfWidth = f.width / 2, f.halfHeight = f.height / 2;
  double dx = f.left + 0.5 - x;
  f.acrossU = dx * f.stepU, f.acrossV = dx * f.stepV;
  // A mirrored sprite is the plain one read from its right edge leftwards.
  f.mirrored = place.mirrored;
  f.smooth = place.smooth;

  f.canvas = canvas.pixels, f.canvasPitch = canvas.pitch;
  f.redShift = canvas.redShift, f.greenShift = canvas.greenShift, f.blueShift = canvas.blueShift;
  f.rgb = f.redShift == 16 && f.greenShift == 8 && f.blueShift == 0;
  f.origin = sprite.pixels + static_cast<std::ptrdiff_t>(sprite.y) * sprite.pitch + sprite.x * 4;
  f.pitch = sprite.pitch;
  f.lastU = sprite.width - 1, f.lastV = sprite.height - 1;
  // Where a sampling point needs no clamping: bilinear reads one texel right and one below.
  f.innerU = f.smooth ? f.lastU - 1 : f.lastU, f.innerV = f.smooth ? f.lastV - 1 : f.lastV;
  double flip = f.mirrored ? -1.0 : 1.0;
  f.fixedStepU = static_cast<int32_t>(std::lround(flip * f.stepU * kOne));
  f.fixedStepV = static_cast<int32_t>(std::lround(f.stepV * kOne));
  return true;
}

// Sprites land all over a canvas larger than the cache: each row asks for the next row's
// pixels while it is drawn.
void PrefetchRow(const Frame& f, int py) {
  if (py > f.bottom) return;
  const uint8_t* row = f.canvas + py * f.canvasPitch + f.left * 4;
  for (int byte = 0; byte <= (f.right - f.left) * 4; byte += 64) __builtin_prefetch(row + byte, 1);
}

// The run of canvas row `py` that the sprite covers, if any. (Inlined, as OnePixel: the
// compiler left both out of line, which cost the narrower loops a tenth of their time.)
[[gnu::always_inline]] inline bool FindRun(const Frame& f, int py, Run& run) {
  double dy = py + 0.5 - f.y;
  double startU = f.acrossU + dy * f.rowU + f.halfWidth;
  double startV = f.acrossV + dy * f.rowV + f.halfHeight;
  // The run of this row whose centres fall inside the sprite: 0 <= u < width, 0 <= v < height.
  double first = 0, last = f.right - f.left;
  auto limit = [&](double start, double step, double size) {
    if (std::abs(step) < 1e-12) {
      if (start < 0 || start >= size) last = -1;
      return;
    }
    double a = (0 - start) / step, b = (size - start) / step;
    first = std::max(first, std::ceil(std::min(a, b) - 1e-9));
    last = std::min(last, std::floor(std::max(a, b) - 1e-9));
  };
  limit(startU, f.stepU, f.width);
  limit(startV, f.stepV, f.height);
  if (first > last) return false;
  // Nearest sampling of a mirrored row takes texel w-1-floor(u), just left of w-u.
  double firstU = startU + first * f.stepU;
  if (f.mirrored) firstU = f.width - firstU - (f.smooth ? 0.0 : 1.0 / 65536.0);
  // Sampling points sit on texel centres: bilinear weights count from half a texel in.
  double centre = f.smooth ? 0.5 : 0.0;
  run.u = RoundToFixed((firstU - centre) * kOne);
  run.v = RoundToFixed((startV + first * f.stepV - centre) * kOne);
  run.target =
      reinterpret_cast<uint32_t*>(f.canvas + py * f.canvasPitch) + f.left + static_cast<int>(first);
  run.count = static_cast<int>(last) - static_cast<int>(first) + 1;
  return true;
}

const uint32_t* TexelAt(const Frame& f, int u, int v) {
  return reinterpret_cast<const uint32_t*>(f.origin + v * f.pitch) + u;
}

bool Inside(const Frame& f, int32_t u, int32_t v) {
  int u0 = u >> 16, v0 = v >> 16;
  return u0 >= 0 && v0 >= 0 && u0 <= f.innerU && v0 <= f.innerV;
}

// One canvas pixel from the sampling point (u, v): the reference every wider loop equals.
[[gnu::always_inline]] inline void OnePixel(const Frame& f, uint32_t* target, int32_t u,
                                            int32_t v) {
  int u0 = u >> 16, v0 = v >> 16;  // floor, also below zero
  auto texel = [&](int tu, int tv) {
    return *TexelAt(f, std::clamp(tu, 0, f.lastU), std::clamp(tv, 0, f.lastV));
  };
  uint32_t source = 0;
  if (f.smooth) {
    uint32_t a, b, c, d;
    if (Inside(f, u, v)) {
      const uint32_t* upper = TexelAt(f, u0, v0);
      const auto* lower =
          reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(upper) + f.pitch);
      a = upper[0], b = upper[1], c = lower[0], d = lower[1];
    } else {
      a = texel(u0, v0), b = texel(u0 + 1, v0), c = texel(u0, v0 + 1), d = texel(u0 + 1, v0 + 1);
    }
    if (!f.copies && !f.opaque && ((a | b | c | d) >> 24) == 0) return;
    auto wu = static_cast<uint32_t>((u >> 8) & 0xff), wv = static_cast<uint32_t>((v >> 8) & 0xff);
    source = Lerp(Lerp(a, b, wu), Lerp(c, d, wu), wv);
  } else {
    source = texel(u0, v0);
  }
  if (f.copies) {
    *target = f.rgb ? source & 0xffffffu : ToLayout(source, f.redShift, f.greenShift, f.blueShift);
    return;
  }
  uint32_t weight = Weight(source, f.opacity, f.opaque);
  if (weight == 0) return;
  *target = f.rgb ? BlendRgb(*target, source, weight, f.additive)
                  : BlendAnyLayout(*target, source, weight, f.additive, f.redShift, f.greenShift,
                                   f.blueShift);
}

void DrawOnePixel(const Frame f) {
  for (int py = f.top; py <= f.bottom; ++py) {
    PrefetchRow(f, py + 1);
    Run run;
    if (!FindRun(f, py, run)) continue;
    for (int k = 0; k < run.count; ++k) {
      OnePixel(f, run.target + k, run.u, run.v);
      run.u = Advance(run.u, f.fixedStepU), run.v = Advance(run.v, f.fixedStepV);
    }
  }
}

#if defined(__SSE2__)
// Each sampling point's bilinear weight (its fraction's top byte), doubled, in both halves.
__m128i FractionWeights(__m128i points) {
  __m128i twice = _mm_and_si128(_mm_srli_epi32(points, 7), _mm_set1_epi32(0x1fe));
  return _mm_or_si128(twice, _mm_slli_epi32(twice, 16));
}

// Four canvas pixels whose sampling points all lie where no clamping is needed.
void FourPixels(const Frame& f, uint32_t* target, int32_t u, int32_t v) {
  const uint32_t* upper[4];
  for (int lane = 0; lane < 4; ++lane) {
    upper[lane] = TexelAt(f, (u + lane * f.fixedStepU) >> 16, (v + lane * f.fixedStepV) >> 16);
  }
  const __m128i zero = _mm_setzero_si128();
  __m128i a = zero, b = zero, c = zero, d = zero;
  if (f.smooth) {
    // Each lane's texel and its right neighbour in one load: [a b] above, [c d] below,
    // turned into one register per corner.
    auto corners = [&](int below, __m128i& leftFour, __m128i& rightFour) {
      auto pair = [&](int lane) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(
            reinterpret_cast<const uint8_t*>(upper[lane]) + below * f.pitch));
      };
      __m128i first = _mm_unpacklo_epi32(pair(0), pair(1));  // left 0, left 1, right 0, right 1
      __m128i second = _mm_unpacklo_epi32(pair(2), pair(3));
      leftFour = _mm_unpacklo_epi64(first, second);
      rightFour = _mm_unpackhi_epi64(first, second);
    };
    corners(0, a, b);
    corners(1, c, d);
  } else {
    auto at = [&](int lane) { return static_cast<int>(*upper[lane]); };
    a = _mm_setr_epi32(at(0), at(1), at(2), at(3));
  }
  // Nothing to blend where every texel read is clear.
  if (!f.copies && !f.opaque) {
    __m128i alphas =
        _mm_and_si128(f.smooth ? _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)) : a,
                      _mm_set1_epi32(static_cast<int>(0xff000000u)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero)) == 0xffff) return;
  }
  __m128i blueRed = BlueRed(a), greenAlpha = GreenAlpha(a);
  if (f.smooth) {
    auto points = [](int32_t start, int32_t step) {
      return _mm_setr_epi32(start, start + step, start + 2 * step, start + 3 * step);
    };
    __m128i across = FractionWeights(points(u, f.fixedStepU));
    __m128i down = FractionWeights(points(v, f.fixedStepV));
    __m128i upperBlueRed = Mix(blueRed, BlueRed(b), across);
    __m128i upperGreenAlpha = Mix(greenAlpha, GreenAlpha(b), across);
    __m128i lowerBlueRed = Mix(BlueRed(c), BlueRed(d), across);
    __m128i lowerGreenAlpha = Mix(GreenAlpha(c), GreenAlpha(d), across);
    blueRed = Mix(upperBlueRed, lowerBlueRed, down);
    greenAlpha = Mix(upperGreenAlpha, lowerGreenAlpha, down);
  }
  auto* canvasFour = reinterpret_cast<__m128i*>(target);
  __m128i current = f.copies ? zero : _mm_loadu_si128(canvasFour);
  _mm_storeu_si128(canvasFour, BlendFour(blueRed, greenAlpha, current, f.opacity, f.copies,
                                         f.opaque, f.additive));
}

void DrawFourWide(const Frame f) {
  for (int py = f.top; py <= f.bottom; ++py) {
    PrefetchRow(f, py + 1);
    Run run;
    if (!FindRun(f, py, run)) continue;
    int32_t u = run.u, v = run.v;
    uint32_t* target = run.target;
    for (int left = run.count; left > 0;) {
      // The sampling points move in a straight line, so the first and the fourth bound the
      // four between.
      if (left >= 4 && Inside(f, u, v) && Inside(f, u + 3 * f.fixedStepU, v + 3 * f.fixedStepV)) {
        FourPixels(f, target, u, v);
        left -= 4, target += 4, u += 4 * f.fixedStepU, v += 4 * f.fixedStepV;
      } else {
        OnePixel(f, target, u, v);
        left -= 1, target += 1, u = Advance(u, f.fixedStepU), v = Advance(v, f.fixedStepV);
      }
    }
  }
}
#endif

#if defined(KELVARO_HAS_EIGHT_WIDE)
// The same as the four-wide loop's, eight pixels to a register.
KELVARO_AVX2 inline __m256i Mix(__m256i a, __m256i b, __m256i weight2) {
  return _mm256_add_epi16(
      a, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(b, a), 7), weight2));
}

KELVARO_AVX2 inline __m256i BlueRed(__m256i pixels) {
  return _mm256_and_si256(pixels, _mm256_set1_epi32(0x00ff00ff));
}
KELVARO_AVX2 inline __m256i GreenAlpha(__m256i pixels) { return _mm256_srli_epi16(pixels, 8); }
KELVARO_AVX2 inline __m256i Pixels(__m256i blueRed, __m256i greenAlpha) {
  return _mm256_or_si256(blueRed, _mm256_slli_epi16(greenAlpha, 8));
}

KELVARO_AVX2 inline __m256i FractionWeights(__m256i points) {
  // The fraction's top byte is byte 1 of each lane.
  const __m256i fractionTwice =
      _mm256_setr_epi8(1, -1, 1, -1, 5, -1, 5, -1, 9, -1, 9, -1, 13, -1, 13, -1,  //
                       1, -1, 1, -1, 5, -1, 5, -1, 9, -1, 9, -1, 13, -1, 13, -1);
  return _mm256_slli_epi16(_mm256_shuffle_epi8(points, fractionTwice), 1);
}

KELVARO_AVX2 inline __m256i BlendEight(const Frame& f, __m256i blueRed, __m256i greenAlpha,
                                       __m256i current) {
  const __m256i colours = _mm256_set1_epi32(0xffffff);
  if (f.copies) return _mm256_and_si256(Pixels(blueRed, greenAlpha), colours);
  const __m256i opacity = _mm256_set1_epi16(static_cast<short>(f.opacity));
  __m256i weight = opacity;
  if (!f.opaque) {
    // Alpha (byte 2 of each green-alpha lane) into both halves.
    const __m256i alphaTwice =
        _mm256_setr_epi8(2, -1, 2, -1, 6, -1, 6, -1, 10, -1, 10, -1, 14, -1, 14, -1,  //
                         2, -1, 2, -1, 6, -1, 6, -1, 10, -1, 10, -1, 14, -1, 14, -1);
    __m256i scaled = _mm256_mullo_epi16(_mm256_shuffle_epi8(greenAlpha, alphaTwice), opacity);
    weight = _mm256_srli_epi16(_mm256_mulhi_epu16(scaled, _mm256_set1_epi16(-0x7f7f)), 7);
  }
  __m256i weight2 = _mm256_slli_epi16(_mm256_add_epi16(weight, _mm256_srli_epi16(weight, 7)), 1);
  __m256i blended;
  if (f.additive) {
    __m256i share = Pixels(_mm256_mulhi_epi16(_mm256_slli_epi16(blueRed, 7), weight2),
                           _mm256_mulhi_epi16(_mm256_slli_epi16(greenAlpha, 7), weight2));
    blended = _mm256_adds_epu8(current, share);
  } else {
    blended = Pixels(Mix(BlueRed(current), blueRed, weight2),
                     Mix(GreenAlpha(current), greenAlpha, weight2));
  }
  blended = _mm256_and_si256(blended, colours);
  __m256i untouched = _mm256_cmpeq_epi32(weight, _mm256_setzero_si256());
  return _mm256_blendv_epi8(blended, current, untouched);
}

KELVARO_AVX2 inline __m256i ClampTo(__m256i value, __m256i last) {
  return _mm256_min_epi32(_mm256_max_epi32(value, _mm256_setzero_si256()), last);
}

// Each lane's texel and its right neighbour, at byte offsets from `texels`: one 64-bit read a
// lane. (Eight plain reads beat two 64-bit gathers here by a few per cent; for single texels
// the gather and the plain reads come out even.) Pairs for pixels 0, 1, 4, 5 go in one
// register and 2, 3, 6, 7 in the other, so that splitting them by halves puts the left and
// the right texels back in pixel order.
KELVARO_AVX2 inline void TexelPairs(const uint8_t* texels, __m256i offsets, __m256i& leftEight,
                                    __m256i& rightEight) {
  // The offsets are never negative: two to a 64-bit read out of the register.
  __m128i low = _mm256_castsi256_si128(offsets), high = _mm256_extracti128_si256(offsets, 1);
  auto pair = [texels](uint64_t twoOffsets, int which) {
    long long texelPair = 0;
    std::memcpy(&texelPair, texels + static_cast<uint32_t>(twoOffsets >> (32 * which)),
                sizeof texelPair);
    return texelPair;
  };
  auto first01 = static_cast<uint64_t>(_mm_cvtsi128_si64(low));
  auto first23 = static_cast<uint64_t>(_mm_extract_epi64(low, 1));
  auto first45 = static_cast<uint64_t>(_mm_cvtsi128_si64(high));
  auto first67 = static_cast<uint64_t>(_mm_extract_epi64(high, 1));
  __m256 first = _mm256_castsi256_ps(
      _mm256_setr_epi64x(pair(first01, 0), pair(first01, 1), pair(first45, 0), pair(first45, 1)));
  __m256 second = _mm256_castsi256_ps(
      _mm256_setr_epi64x(pair(first23, 0), pair(first23, 1), pair(first67, 0), pair(first67, 1)));
  leftEight = _mm256_castps_si256(_mm256_shuffle_ps(first, second, 0x88));
  rightEight = _mm256_castps_si256(_mm256_shuffle_ps(first, second, 0xdd));
}

// FindRun's step for four rows at once, a row to a lane: the same double operations in the
// same order (std::min(a, b) is _mm256_min_pd(b, a), and so on), with no branch on the row.
KELVARO_AVX2 inline void Limit(__m256d start, double step, double size, __m256d& first,
                               __m256d& last) {
  const __m256d zero = _mm256_setzero_pd(), sizes = _mm256_set1_pd(size);
  if (std::abs(step) < 1e-12) {
    __m256d outside = _mm256_or_pd(_mm256_cmp_pd(start, zero, _CMP_LT_OQ),
                                   _mm256_cmp_pd(start, sizes, _CMP_GE_OQ));
    last = _mm256_blendv_pd(last, _mm256_set1_pd(-1.0), outside);
    return;
  }
  const __m256d steps = _mm256_set1_pd(step), nudge = _mm256_set1_pd(1e-9);
  __m256d a = _mm256_div_pd(_mm256_sub_pd(zero, start), steps);
  __m256d b = _mm256_div_pd(_mm256_sub_pd(sizes, start), steps);
  first = _mm256_max_pd(_mm256_ceil_pd(_mm256_sub_pd(_mm256_min_pd(b, a), nudge)), first);
  last = _mm256_min_pd(_mm256_floor_pd(_mm256_sub_pd(_mm256_max_pd(b, a), nudge)), last);
}

// RoundToFixed, four at a time, for values that fit an int32_t.
KELVARO_AVX2 inline __m128i RoundToFixed(__m256d value) {
  const __m256d one = _mm256_set1_pd(1.0);
  __m256d whole = _mm256_round_pd(value, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  __m256d rest = _mm256_sub_pd(value, whole);
  __m256d up = _mm256_and_pd(_mm256_cmp_pd(rest, _mm256_set1_pd(0.5), _CMP_GE_OQ), one);
  __m256d down = _mm256_and_pd(_mm256_cmp_pd(rest, _mm256_set1_pd(-0.5), _CMP_LE_OQ), one);
  return _mm256_cvttpd_epi32(_mm256_sub_pd(_mm256_add_pd(whole, up), down));
}

// The runs of rows py to py + 3, as FindRun finds them one by one (those past the bottom are
// worked out but never drawn). Set up one at a time, a row cost about as much as drawing a
// bullet's row of pixels; four side by side share the divisions and branch on nothing. False
// where a sampling point would not fit 16.16: FindRun then.
KELVARO_AVX2 inline bool FindRunsFour(const Frame& f, int py, Run runs[4]) {
  const __m256d zero = _mm256_setzero_pd();
  __m256d rows = _mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(py), _mm_setr_epi32(0, 1, 2, 3)));
  __m256d dy = _mm256_sub_pd(_mm256_add_pd(rows, _mm256_set1_pd(0.5)), _mm256_set1_pd(f.y));
  __m256d startU = _mm256_add_pd(
      _mm256_add_pd(_mm256_set1_pd(f.acrossU), _mm256_mul_pd(dy, _mm256_set1_pd(f.rowU))),
      _mm256_set1_pd(f.halfWidth));
  __m256d startV = _mm256_add_pd(
      _mm256_add_pd(_mm256_set1_pd(f.acrossV), _mm256_mul_pd(dy, _mm256_set1_pd(f.rowV))),
      _mm256_set1_pd(f.halfHeight));
  __m256d first = zero, last = _mm256_set1_pd(f.right - f.left);
  Limit(startU, f.stepU, f.width, first, last);
  Limit(startV, f.stepV, f.height, first, last);
  __m256d filled = _mm256_cmp_pd(first, last, _CMP_NGT_UQ);
  __m256d firstU = _mm256_add_pd(startU, _mm256_mul_pd(first, _mm256_set1_pd(f.stepU)));
  if (f.mirrored) {
    firstU = _mm256_sub_pd(_mm256_sub_pd(_mm256_set1_pd(f.width), firstU),
                           _mm256_set1_pd(f.smooth ? 0.0 : 1.0 / 65536.0));
  }
  const __m256d centre = _mm256_set1_pd(f.smooth ? 0.5 : 0.0), one = _mm256_set1_pd(kOne);
  __m256d u = _mm256_mul_pd(_mm256_sub_pd(firstU, centre), one);
  __m256d v = _mm256_mul_pd(
      _mm256_sub_pd(_mm256_add_pd(startV, _mm256_mul_pd(first, _mm256_set1_pd(f.stepV))), centre),
      one);
  const __m256d sign = _mm256_set1_pd(-0.0), limit = _mm256_set1_pd(2147483648.0);
  __m256d fits = _mm256_and_pd(_mm256_cmp_pd(_mm256_andnot_pd(sign, u), limit, _CMP_LT_OQ),
                               _mm256_cmp_pd(_mm256_andnot_pd(sign, v), limit, _CMP_LT_OQ));
  int filledRows = _mm256_movemask_pd(filled);
  if ((_mm256_movemask_pd(fits) & filledRows) != filledRows) return false;
  alignas(16) int32_t firsts[4], lasts[4], us[4], vs[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(firsts), _mm256_cvttpd_epi32(first));
  _mm_store_si128(reinterpret_cast<__m128i*>(lasts), _mm256_cvttpd_epi32(last));
  _mm_store_si128(reinterpret_cast<__m128i*>(us), RoundToFixed(u));
  _mm_store_si128(reinterpret_cast<__m128i*>(vs), RoundToFixed(v));
  for (int row = 0; row < 4; ++row) {
    Run& run = runs[row];
    run.count = 0;
    if ((filledRows >> row & 1) == 0) continue;
    run.u = us[row], run.v = vs[row];
    run.count = lasts[row] - firsts[row] + 1;
    run.target =
        reinterpret_cast<uint32_t*>(f.canvas + (py + row) * f.canvasPitch) + f.left + firsts[row];
  }
  return true;
}

// Eight canvas pixels at a time, the last few of a row under a mask. Every sampling point is
// clamped to the sprite as one pixel's is, so one loop serves the sprite's edges too.
template <bool kSmooth>
KELVARO_AVX2 void DrawEightWide(const Frame f) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i laneStepsU = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(f.fixedStepU));
  const __m256i laneStepsV = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(f.fixedStepV));
  const __m256i eightStepsU = _mm256_slli_epi32(_mm256_set1_epi32(f.fixedStepU), 3);
  const __m256i eightStepsV = _mm256_slli_epi32(_mm256_set1_epi32(f.fixedStepV), 3);
  const __m256i pitch = _mm256_set1_epi32(f.pitch);
  const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1);
  const __m256i lastU = _mm256_set1_epi32(f.lastU), lastV = _mm256_set1_epi32(f.lastV);
  const __m256i lastPairU = _mm256_set1_epi32(f.lastU - 1);
  const __m256i lastPairV = _mm256_set1_epi32(f.lastV - 1);
  const bool pairs = f.lastU >= 1;
  const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xff000000u));
  const bool skipsClear = !f.copies && !f.opaque;
  const auto* texels = reinterpret_cast<const int*>(f.origin);
  Run runs[4];
  for (int py = f.top; py <= f.bottom; ++py) {
    PrefetchRow(f, py + 1);
    int fourth = (py - f.top) & 3;
    if (fourth == 0 && !FindRunsFour(f, py, runs)) {
      for (int row = 0; row < 4; ++row) {
        if (!FindRun(f, py + row, runs[row])) runs[row].count = 0;
      }
    }
    const Run& run = runs[fourth];
    if (run.count == 0) continue;
    __m256i u = _mm256_add_epi32(_mm256_set1_epi32(run.u), laneStepsU);
    __m256i v = _mm256_add_epi32(_mm256_set1_epi32(run.v), laneStepsV);
    uint32_t* target = run.target;
    for (int remaining = run.count; remaining > 0; remaining -= 8, target += 8,
             u = _mm256_add_epi32(u, eightStepsU), v = _mm256_add_epi32(v, eightStepsV)) {
      __m256i active = _mm256_cmpgt_epi32(_mm256_set1_epi32(remaining), lanes);
      __m256i column = _mm256_srai_epi32(u, 16), row = _mm256_srai_epi32(v, 16);
      __m256i a, b = zero, c = zero, d = zero;
      if (kSmooth) {
        __m256i upper = _mm256_mullo_epi32(ClampTo(row, lastV), pitch);
        if (pairs) {
          // Pairs start where both texels lie in the sprite; past its left edge both corners
          // are the pair's left texel, past its right edge both the right one.
          __m256i start = _mm256_slli_epi32(ClampTo(column, lastPairU), 2);
          __m256i upperStart = _mm256_add_epi32(upper, start);
          __m256i left, right;
          TexelPairs(f.origin, upperStart, left, right);
          __m256i pastLeft = _mm256_cmpgt_epi32(zero, column);
          __m256i pastRight = _mm256_cmpgt_epi32(column, lastPairU);
          a = _mm256_blendv_epi8(left, right, pastRight);
          b = _mm256_blendv_epi8(right, left, pastLeft);
          // Mostly the row below is the next row of the sheet for every lane.
          __m256i clamped =
              _mm256_or_si256(_mm256_cmpgt_epi32(zero, row), _mm256_cmpgt_epi32(row, lastPairV));
          if (_mm256_testz_si256(clamped, clamped)) {
            TexelPairs(f.origin + f.pitch, upperStart, left, right);
          } else {
            __m256i lower = _mm256_mullo_epi32(ClampTo(_mm256_add_epi32(row, one), lastV), pitch);
            TexelPairs(f.origin, _mm256_add_epi32(lower, start), left, right);
          }
          c = _mm256_blendv_epi8(left, right, pastRight);
          d = _mm256_blendv_epi8(right, left, pastLeft);
        } else {
          __m256i lower = _mm256_mullo_epi32(ClampTo(_mm256_add_epi32(row, one), lastV), pitch);
          __m256i left0 = _mm256_slli_epi32(ClampTo(column, lastU), 2);
          __m256i right0 = _mm256_slli_epi32(ClampTo(_mm256_add_epi32(column, one), lastU), 2);
          a = _mm256_i32gather_epi32(texels, _mm256_add_epi32(upper, left0), 1);
          b = _mm256_i32gather_epi32(texels, _mm256_add_epi32(upper, right0), 1);
          c = _mm256_i32gather_epi32(texels, _mm256_add_epi32(lower, left0), 1);
          d = _mm256_i32gather_epi32(texels, _mm256_add_epi32(lower, right0), 1);
        }
      } else {
        __m256i offsets = _mm256_add_epi32(_mm256_mullo_epi32(ClampTo(row, lastV), pitch),
                                           _mm256_slli_epi32(ClampTo(column, lastU), 2));
        a = _mm256_i32gather_epi32(texels, offsets, 1);
      }
      // Nothing to blend where every texel read is clear.
      if (skipsClear) {
        __m256i any = kSmooth ? _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d)) : a;
        if (_mm256_testz_si256(any, alphaBits)) continue;
      }
      __m256i blueRed = BlueRed(a), greenAlpha = GreenAlpha(a);
      if (kSmooth) {
        __m256i across = FractionWeights(u), down = FractionWeights(v);
        __m256i upperBlueRed = Mix(blueRed, BlueRed(b), across);
        __m256i upperGreenAlpha = Mix(greenAlpha, GreenAlpha(b), across);
        __m256i lowerBlueRed = Mix(BlueRed(c), BlueRed(d), across);
        __m256i lowerGreenAlpha = Mix(GreenAlpha(c), GreenAlpha(d), across);
        blueRed = Mix(upperBlueRed, lowerBlueRed, down);
        greenAlpha = Mix(upperGreenAlpha, lowerGreenAlpha, down);
      }
      auto* canvasEight = reinterpret_cast<__m256i*>(target);
      auto* canvasInts = reinterpret_cast<int*>(target);
      bool whole = remaining >= 8;
      __m256i current = f.copies ? zero
                        : whole  ? _mm256_loadu_si256(canvasEight)
                                 : _mm256_maskload_epi32(canvasInts, active);
      __m256i result = BlendEight(f, blueRed, greenAlpha, current);
      if (whole) {
        _mm256_storeu_si256(canvasEight, result);
      } else {
        _mm256_maskstore_epi32(canvasInts, active, result);
      }
    }
  }
}
#endif
}  // namespace

SpriteLoop WidestSpriteLoop() {
#if defined(KELVARO_HAS_EIGHT_WIDE)
  static const bool hasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return hasAvx2 ? SpriteLoop::EightWide : SpriteLoop::FourWide;
#elif defined(__SSE2__)
  return SpriteLoop::FourWide;
#else
  return SpriteLoop::OnePixel;
#endif
}

void DrawRotatedSprite(const CanvasPixels& canvas, const SpriteSheetPart& sprite,
                       const SpritePlacement& place) {
  DrawRotatedSpriteWith(WidestSpriteLoop(), canvas, sprite, place);
}

void DrawRotatedSpriteWith(SpriteLoop loop, const CanvasPixels& canvas,
                           const SpriteSheetPart& sprite, const SpritePlacement& place) {
  Frame frame;
  if (!Prepare(canvas, sprite, place, frame)) return;
  loop = std::min(loop, WidestSpriteLoop());
  // The wide loops blend the canvas layout the game uses; any other goes a pixel at a time.
  if (!frame.rgb) loop = SpriteLoop::OnePixel;
  switch (loop) {
#if defined(KELVARO_HAS_EIGHT_WIDE)
    case SpriteLoop::EightWide:
      if (frame.smooth) {
        DrawEightWide<true>(frame);
      } else {
        DrawEightWide<false>(frame);
      }
      return;
#endif
#if defined(__SSE2__)
    case SpriteLoop::FourWide:
      DrawFourWide(frame);
      return;
#endif
    default:
      DrawOnePixel(frame);
      return;
  }
}
