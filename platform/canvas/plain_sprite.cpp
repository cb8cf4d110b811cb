/*
 * Clips an unscaled sprite to the canvas once, then blends it row by row. Where SSE2 is there and
 * the canvas keeps red at 16, green at 8 and blue at 0, pixels go four at a time; a second loop
 * finishes the row, or does all of it otherwise. Both take their blending from sprite_blend.h, so
 * a pixel's result must not depend on which loop reached it.
 */
#include "platform/canvas/plain_sprite.h"

#include <algorithm>

#include "platform/canvas/sprite_blend.h"

namespace {
using namespace sprite_blend;

// The pitch counts bytes, so the row is found before the cast; sprite.x counts texels, so it is
// added after.
const uint32_t* SheetRow(const SpriteSheetPart& sprite, int row) {
  return reinterpret_cast<const uint32_t*>(sprite.pixels + (sprite.y + row) * sprite.pitch) +
         sprite.x;
}
}  // namespace

void DrawPlainSprite(const CanvasPixels& canvas, const SpriteSheetPart& sprite,
                     const PlainPlacement& place) {
  if (sprite.pixels == nullptr || canvas.pixels == nullptr) return;
  const bool copies = place.blend == SpriteBlend::Copy && !place.transparent;
  const bool opaque = !place.transparent;
  const bool additive = place.blend == SpriteBlend::Add;
  // Copy ignores place.opacity; with transparent set, the sprite's own alpha still weighs each
  // pixel.
  const uint32_t opacity = place.blend == SpriteBlend::Copy
                               ? 255u
                               : static_cast<uint32_t>(std::clamp(place.opacity, 0, 255));
  if (!copies && opacity == 0) return;
  // A 10-wide sprite at x = -2 gets left 0 and right 8, so its first two columns are never read.
  const int left = std::max(0, place.x), right = std::min(canvas.width, place.x + sprite.width);
  const int top = std::max(0, place.y), bottom = std::min(canvas.height, place.y + sprite.height);
  if (left >= right || top >= bottom) return;
  const int redShift = canvas.redShift, greenShift = canvas.greenShift,
            blueShift = canvas.blueShift;
  const bool canvasIsRgb = redShift == 16 && greenShift == 8 && blueShift == 0;
  const int columns = right - left;

  for (int py = top; py < bottom; ++py) {
    const uint32_t* row = SheetRow(sprite, py - place.y);
    auto* target = reinterpret_cast<uint32_t*>(canvas.pixels + py * canvas.pitch) + left;
    // Column k of the canvas run reads texel `first + k * step` of the sprite's row.
    int first = left - place.x, step = 1;
    // In that example first is 2, and mirrored it becomes 10 - 1 - 2 = 7, so the reads run 7, 6, 5
    // and on down.
    if (place.mirrored) first = sprite.width - 1 - first, step = -1;
    int k = 0;
#if defined(__SSE2__)
    if (canvasIsRgb) {
      const __m128i zero = _mm_setzero_si128();
      for (; k + 4 <= columns; k += 4) {
        // Mirrored, the four texels left of (and including) the first are read and reversed.
        const uint32_t* texels = place.mirrored ? row + first - k - 3 : row + first + k;
        __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels));
        // With first 7 and k 0, texels 4 to 7 were loaded; 0x1b turns them into 7, 6, 5, 4.
        if (place.mirrored) source = _mm_shuffle_epi32(source, 0x1b);
        auto* canvasFour = reinterpret_cast<__m128i*>(target + k);
        // Nothing to blend where all four are clear.
        if (!copies && !opaque &&
            _mm_movemask_epi8(_mm_cmpeq_epi32(
                _mm_and_si128(source, _mm_set1_epi32(static_cast<int>(0xff000000u))), zero)) ==
                0xffff) {
          continue;
        }
        _mm_storeu_si128(canvasFour,
                         BlendFour(BlueRed(source), GreenAlpha(source), _mm_loadu_si128(canvasFour),
                                   opacity, copies, opaque, additive));
      }
    }
#endif
    // k carries on from the wide loop, which leaves at most three columns.
    for (; k < columns; ++k) {
      uint32_t source = row[first + k * step];
      uint32_t& pixel = target[k];
      if (copies) {
        pixel =
            canvasIsRgb ? source & 0xffffffu : ToLayout(source, redShift, greenShift, blueShift);
        continue;
      }
      uint32_t weight = Weight(source, opacity, opaque);
      if (weight == 0) continue;
      pixel = canvasIsRgb ? BlendRgb(pixel, source, weight, additive)
                          : BlendAnyLayout(pixel, source, weight, additive, redShift, greenShift,
                                           blueShift);
    }
  }
}
