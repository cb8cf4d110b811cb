// A sprite turned, scaled and blended straight into the 640 x 480 canvas in memory. Every
// bullet, item and familiar goes through here, thousands a frame at the worst moments, so the
// inner loop works eight canvas pixels at a time where the processor has AVX2, four where it
// has SSE2; the result is the same to the bit as one pixel at a time.
#pragma once

#include <cstdint>

// The canvas: 32-bit pixels with no alpha; its colours sit at the given shifts. It may be a
// band of a larger canvas (pixels at the band's first row, height the band's): a sprite
// drawn into each band with y moved up by the band's top lands as in the whole canvas.
struct CanvasPixels {
  uint8_t* pixels = nullptr;
  int pitch = 0;  // bytes from one row to the next
  int width = 0, height = 0;
  int redShift = 16, greenShift = 8, blueShift = 0;
};

// A rectangle cut from a sheet of 32-bit ARGB pixels (alpha in the top byte).
struct SpriteSheetPart {
  const uint8_t* pixels = nullptr;
  int pitch = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

enum class SpriteBlend { Copy, Alpha, Add };

struct SpritePlacement {
  int x = 0, y = 0;  // where the sprite's centre lands
  double scale = 1.0;
  double angle = 0.0;  // radians, clockwise on screen
  SpriteBlend blend = SpriteBlend::Alpha;
  int opacity = 255;        // scales the sprite's own alpha (the whole sprite if opaque)
  bool transparent = true;  // false: the sprite's alpha is ignored
  bool mirrored = false;    // read from the right edge leftwards
  bool smooth = false;      // bilinear sampling; nearest otherwise
};

// The inner loops, narrowest first. One pixel at a time is the reference the wider ones
// must equal to the bit.
enum class SpriteLoop { OnePixel, FourWide, EightWide };

// The widest loop this processor runs: eight-wide needs AVX2, four-wide SSE2.
SpriteLoop WidestSpriteLoop();

// Draws with the widest loop.
void DrawRotatedSprite(const CanvasPixels& canvas, const SpriteSheetPart& sprite,
                       const SpritePlacement& place);

// Draws with the given loop, or with the widest this processor runs if it lacks that one:
// how the tests and the bench compare the loops.
void DrawRotatedSpriteWith(SpriteLoop loop, const CanvasPixels& canvas,
                           const SpriteSheetPart& sprite, const SpritePlacement& place);
