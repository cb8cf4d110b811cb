// The rotated-sprite loop draws eight or four canvas pixels at a time where it can; each wide
// loop must leave every byte of the canvas as the one-pixel-at-a-time loop does, under every
// blend, sampling, mirroring, angle, scale and clipping, whole canvas or a band of its rows.
#include "platform/canvas/rotated_sprite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <vector>

// Test names and failures name the loop (found by argument-dependent lookup: the loop's own
// namespace).
static void PrintTo(SpriteLoop loop, std::ostream* out) {
  *out << (loop == SpriteLoop::EightWide  ? "EightWide"
           : loop == SpriteLoop::FourWide ? "FourWide"
                                          : "OnePixel");
}

namespace {
constexpr int kCanvasWidth = 160, kCanvasHeight = 120;
constexpr int kSheetWidth = 64, kSheetHeight = 48;

struct Buffers {
  std::vector<uint32_t> canvas;
  std::vector<uint32_t> sheet;
};

Buffers MakeBuffers(uint32_t seed) {
  std::mt19937 engine(seed);
  auto random = [&engine] { return static_cast<uint32_t>(engine()); };
  Buffers buffers;
  // The canvas's spare top byte carries junk: a draw that leaves a pixel alone keeps it.
  buffers.canvas.resize(kCanvasWidth * kCanvasHeight);
  for (uint32_t& pixel : buffers.canvas) pixel = random();
  // Alphas from clear to solid, with clear and solid runs as real sprites have.
  buffers.sheet.resize(kSheetWidth * kSheetHeight);
  for (uint32_t& pixel : buffers.sheet) {
    uint32_t alpha = random() % 4 == 0 ? 0 : random() % 3 == 0 ? 255 : random() % 256;
    pixel = alpha << 24 | (random() & 0xffffffu);
  }
  return buffers;
}

CanvasPixels CanvasOf(std::vector<uint32_t>& pixels, bool rgb) {
  CanvasPixels canvas{reinterpret_cast<uint8_t*>(pixels.data()), kCanvasWidth * 4, kCanvasWidth,
                      kCanvasHeight};
  if (!rgb) canvas.redShift = 0, canvas.blueShift = 16;
  return canvas;
}

struct BlendCase {
  const char* name;
  SpriteBlend blend;
  int opacity;
  bool transparent;
};

struct Shape {
  int x, y, width, height;
  double scale, angle;
};

// Small and large, turned by odd angles and by none, some across a canvas edge: rows of pixels
// that end anywhere within a group of eight.
const Shape kShapes[] = {
    {80, 60, 64, 48, 1.0, 0.0},
    {80, 60, 33, 17, 1.0, 0.7},
    {10, 5, 40, 40, 2.3, 2.1},
    {150, 110, 16, 16, 3.0, -0.4},
    {70, 50, 7, 5, 0.6, std::numbers::pi / 2},
    {40, 90, 64, 48, 1.7, 4.0},
    {80, 60, 2, 2, 5.0, 0.25},
    {155, 117, 23, 9, 1.0, 0.0},
    {60, 40, 16, 16, 1.0, 0.3},
    {80, 60, 4, 4, 1e6, 0.3},     // one texel over the whole canvas
    {80, 60, 64, 48, 1e-7, 1.0},  // smaller than a pixel, steps past any int
};
constexpr int kShapeCount = sizeof(kShapes) / sizeof(kShapes[0]);

SpritePlacement PlacementOf(const Shape& shape, const BlendCase& blend, int variant) {
  SpritePlacement place;
  place.x = shape.x, place.y = shape.y, place.scale = shape.scale, place.angle = shape.angle;
  place.blend = blend.blend, place.opacity = blend.opacity, place.transparent = blend.transparent;
  place.smooth = (variant & 1) != 0, place.mirrored = (variant & 2) != 0;
  return place;
}

SpriteSheetPart PartOf(const std::vector<uint32_t>& sheet, const Shape& shape) {
  // Cut from the sheet's right edge: the texels right of and below the part are not its own.
  return {reinterpret_cast<const uint8_t*>(sheet.data()),
          kSheetWidth * 4,
          kSheetWidth - shape.width,
          0,
          shape.width,
          shape.height};
}

std::string LoopName(SpriteLoop loop) { return testing::PrintToString(loop); }

// Each wide loop, skipped only where this processor lacks it.
class WideLoopTest : public testing::TestWithParam<SpriteLoop> {
 protected:
  void SetUp() override {
    if (WidestSpriteLoop() < GetParam()) {
      GTEST_SKIP() << "this processor has no " << LoopName(GetParam()) << " loop ("
                   << (GetParam() == SpriteLoop::EightWide ? "AVX2" : "SSE2") << ")";
    }
  }
};

TEST_P(WideLoopTest, LeavesTheCanvasAsOneAtATime) {
  const BlendCase blends[] = {
      {"copy", SpriteBlend::Copy, 255, false},
      {"copy with alpha", SpriteBlend::Copy, 255, true},
      {"alpha 200", SpriteBlend::Alpha, 200, true},
      {"alpha opaque", SpriteBlend::Alpha, 90, false},
      {"add 128", SpriteBlend::Add, 128, true},
      {"add opaque", SpriteBlend::Add, 255, false},
  };
  int scenes = 0;
  for (bool rgb : {true, false}) {
    for (const BlendCase& blend : blends) {
      for (const Shape& shape : kShapes) {
        for (int variant = 0; variant < 4; ++variant) {
          Buffers wide = MakeBuffers(static_cast<uint32_t>(scenes));
          Buffers one = wide;
          SpritePlacement place = PlacementOf(shape, blend, variant);
          DrawRotatedSpriteWith(GetParam(), CanvasOf(wide.canvas, rgb), PartOf(wide.sheet, shape),
                                place);
          DrawRotatedSpriteWith(SpriteLoop::OnePixel, CanvasOf(one.canvas, rgb),
                                PartOf(one.sheet, shape), place);
          ASSERT_EQ(wide.canvas, one.canvas)
              << blend.name << (rgb ? "" : ", BGR canvas") << ", shape " << &shape - kShapes
              << (place.smooth ? ", smooth" : ", nearest") << (place.mirrored ? ", mirrored" : "");
          ++scenes;
        }
      }
    }
  }
  EXPECT_EQ(scenes, 2 * 6 * kShapeCount * 4);
}

// The canvas cut into two bands of rows, each drawn on its own with the sprite moved up by
// the band's top, ends as the whole canvas drawn at once; for every loop.
TEST_P(WideLoopTest, BandsOfRowsEndAsTheWholeCanvas) {
  const BlendCase blends[] = {
      {"alpha", SpriteBlend::Alpha, 255, true},
      {"add 128", SpriteBlend::Add, 128, true},
  };
  for (SpriteLoop loop : {SpriteLoop::OnePixel, GetParam()}) {
    for (int bandTop : {1, 37, 60, 61, 119}) {
      for (const BlendCase& blend : blends) {
        for (const Shape& shape : kShapes) {
          for (int variant = 0; variant < 4; ++variant) {
            Buffers whole = MakeBuffers(static_cast<uint32_t>(bandTop));
            Buffers bands = whole;
            SpritePlacement place = PlacementOf(shape, blend, variant);
            DrawRotatedSpriteWith(loop, CanvasOf(whole.canvas, true), PartOf(whole.sheet, shape),
                                  place);
            // Both bands are views of one buffer, as the game cuts its canvas: a row drawn
            // past a band's edge would be drawn twice.
            CanvasPixels upperBand = CanvasOf(bands.canvas, true), lowerBand = upperBand;
            upperBand.height = bandTop;
            lowerBand.pixels += bandTop * lowerBand.pitch;
            lowerBand.height = kCanvasHeight - bandTop;
            DrawRotatedSpriteWith(loop, upperBand, PartOf(bands.sheet, shape), place);
            place.y -= bandTop;
            DrawRotatedSpriteWith(loop, lowerBand, PartOf(bands.sheet, shape), place);
            ASSERT_EQ(bands.canvas, whole.canvas)
                << LoopName(loop) << ", band at " << bandTop << ", " << blend.name << ", shape "
                << &shape - kShapes << (place.smooth ? ", smooth" : ", nearest")
                << (place.mirrored ? ", mirrored" : "");
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RotatedSpriteTest, WideLoopTest,
                         testing::Values(SpriteLoop::FourWide, SpriteLoop::EightWide),
                         [](const testing::TestParamInfo<SpriteLoop>& test) {
                           return LoopName(test.param);
                         });

// Values worked out by hand: an unturned sprite at scale 1 lands texel for texel; alpha 128
// mixes half and half; additive saturates at 255 and leaves a clear texel's pixel alone. Every
// loop (those this processor lacks draw with the widest it has).
TEST(RotatedSpriteTest, UnturnedSpritesBlendAsWorkedOut) {
  std::vector<uint32_t> sheet = {0xff102030u, 0x80ff0000u, 0x00ffffffu, 0xff0000ffu};
  SpriteSheetPart part{reinterpret_cast<const uint8_t*>(sheet.data()), 8, 0, 0, 2, 2};
  struct Case {
    SpriteBlend blend;
    bool transparent;
    uint32_t expected[4];
  };
  const Case cases[] = {
      {SpriteBlend::Copy, false, {0x102030u, 0xff0000u, 0xffffffu, 0x0000ffu}},
      {SpriteBlend::Alpha, true, {0x102030u, 0xbf3f3fu, 0x808080u, 0x0000ffu}},
      {SpriteBlend::Add, true, {0x90a0b0u, 0xff8080u, 0x808080u, 0x8080ffu}},
  };
  for (SpriteLoop loop : {SpriteLoop::OnePixel, SpriteLoop::FourWide, SpriteLoop::EightWide}) {
    for (const Case& c : cases) {
      std::vector<uint32_t> pixels(kCanvasWidth * kCanvasHeight, 0x808080u);
      SpritePlacement place;
      place.x = 11, place.y = 21, place.blend = c.blend, place.transparent = c.transparent;
      DrawRotatedSpriteWith(loop, CanvasOf(pixels, true), part, place);
      const uint32_t drawn[4] = {pixels[20 * kCanvasWidth + 10], pixels[20 * kCanvasWidth + 11],
                                 pixels[21 * kCanvasWidth + 10], pixels[21 * kCanvasWidth + 11]};
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(drawn[i], c.expected[i])
            << LoopName(loop) << ", blend " << static_cast<int>(c.blend) << ", texel " << i;
      }
      EXPECT_EQ(pixels[20 * kCanvasWidth + 9], 0x808080u);  // nothing beside the sprite
      EXPECT_EQ(pixels[22 * kCanvasWidth + 11], 0x808080u);
    }
  }
}

// A scale or angle that is no number, infinite, zero or below zero draws nothing.
TEST(RotatedSpriteTest, UnusablePlacementsDrawNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  const struct {
    double scale, angle;
  } cases[] = {{1.0, nan}, {1.0, infinity}, {nan, 0.0}, {infinity, 0.0}, {0.0, 0.0}, {-1.0, 0.0}};
  for (SpriteLoop loop : {SpriteLoop::OnePixel, SpriteLoop::FourWide, SpriteLoop::EightWide}) {
    for (const auto& c : cases) {
      Buffers buffers = MakeBuffers(1);
      const std::vector<uint32_t> before = buffers.canvas;
      SpritePlacement place;
      place.x = 80, place.y = 60, place.scale = c.scale, place.angle = c.angle;
      DrawRotatedSpriteWith(loop, CanvasOf(buffers.canvas, true), PartOf(buffers.sheet, kShapes[0]),
                            place);
      EXPECT_EQ(buffers.canvas, before)
          << LoopName(loop) << ", scale " << c.scale << ", angle " << c.angle;
    }
  }
}
}  // namespace
