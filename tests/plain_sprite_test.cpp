// A sprite copied at its own size must land exactly as the rotated-sprite loop lands it at
// scale 1, angle 0 with nearest sampling: under every blend, mirrored or not, across every
// canvas edge, in either colour layout of the canvas.
#include "platform/canvas/plain_sprite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {
constexpr int kCanvasWidth = 96, kCanvasHeight = 64;
constexpr int kSheetWidth = 48, kSheetHeight = 40;

std::vector<uint32_t> RandomPixels(std::mt19937& engine, size_t count, bool sprite) {
  std::vector<uint32_t> pixels(count);
  for (uint32_t& pixel : pixels) {
    auto random = static_cast<uint32_t>(engine());
    if (!sprite) {
      pixel = random;  // junk in the canvas's spare byte must survive where nothing lands
      continue;
    }
    // Clear, solid and in-between alphas, as real sprites have.
    uint32_t alpha = random % 4 == 0 ? 0 : random % 3 == 0 ? 255 : (random >> 8) % 256;
    pixel = alpha << 24 | (static_cast<uint32_t>(engine()) & 0xffffffu);
  }
  return pixels;
}

TEST(PlainSpriteTest, LandsAsTheRotatedLoopAtScaleOne) {
  struct Blend {
    SpriteBlend blend;
    int opacity;
    bool transparent;
  };
  const Blend blends[] = {
      {SpriteBlend::Copy, 255, false}, {SpriteBlend::Copy, 255, true},
      {SpriteBlend::Alpha, 200, true}, {SpriteBlend::Alpha, 90, false},
      {SpriteBlend::Add, 128, true},   {SpriteBlend::Add, 255, false},
  };
  // Top-left corners and even sizes (the rotated loop then samples texel centres exactly);
  // widths that are and are not multiples of four; parts over each edge and corner.
  struct Shape {
    int x, y, width, height;
  };
  const Shape shapes[] = {
      {10, 10, 16, 8},  {20, 5, 14, 6}, {-5, 20, 12, 6},  {86, 50, 20, 30},
      {-3, -7, 10, 10}, {40, 60, 2, 2}, {30, 30, 48, 40}, {-40, -30, 48, 40},
  };
  std::mt19937 engine(5);
  int scenes = 0;
  for (bool rgb : {true, false}) {
    for (const Blend& blend : blends) {
      for (const Shape& shape : shapes) {
        for (bool mirrored : {false, true}) {
          std::vector<uint32_t> sheet = RandomPixels(engine, kSheetWidth * kSheetHeight, true);
          std::vector<uint32_t> plain = RandomPixels(engine, kCanvasWidth * kCanvasHeight, false);
          std::vector<uint32_t> rotated = plain;
          auto canvasOf = [&](std::vector<uint32_t>& pixels) {
            CanvasPixels canvas{reinterpret_cast<uint8_t*>(pixels.data()), kCanvasWidth * 4,
                                kCanvasWidth, kCanvasHeight};
            if (!rgb) canvas.redShift = 0, canvas.blueShift = 16;
            return canvas;
          };
          // Cut from inside the sheet, so that reading past the part would show.
          SpriteSheetPart part{reinterpret_cast<const uint8_t*>(sheet.data()),
                               kSheetWidth * 4,
                               kSheetWidth - shape.width,
                               kSheetHeight - shape.height,
                               shape.width,
                               shape.height};
          PlainPlacement plainPlace;
          plainPlace.x = shape.x, plainPlace.y = shape.y;
          plainPlace.blend = blend.blend, plainPlace.opacity = blend.opacity;
          plainPlace.transparent = blend.transparent, plainPlace.mirrored = mirrored;
          DrawPlainSprite(canvasOf(plain), part, plainPlace);

          SpritePlacement rotatedPlace;
          rotatedPlace.x = shape.x + shape.width / 2, rotatedPlace.y = shape.y + shape.height / 2;
          rotatedPlace.blend = blend.blend, rotatedPlace.opacity = blend.opacity;
          rotatedPlace.transparent = blend.transparent, rotatedPlace.mirrored = mirrored;
          rotatedPlace.smooth = false;
          DrawRotatedSpriteWith(SpriteLoop::OnePixel, canvasOf(rotated), part, rotatedPlace);
          ASSERT_EQ(plain, rotated)
              << "blend " << &blend - blends << (rgb ? "" : ", BGR canvas") << ", shape "
              << &shape - shapes << (mirrored ? ", mirrored" : "");
          ++scenes;
        }
      }
    }
  }
  EXPECT_EQ(scenes, 2 * 6 * 8 * 2);
}
}  // namespace
