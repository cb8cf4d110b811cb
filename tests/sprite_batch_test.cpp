// Sprites queued and drawn together, the canvas cut into bands that several threads draw at
// once, must leave the canvas exactly as drawing each sprite as it comes does: overlapping
// sprites in their order, sprites across band edges, a full queue, flushes in between.
#include "platform/canvas/sprite_batch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {
constexpr int kCanvasWidth = 640, kCanvasHeight = 480;
constexpr int kSheetWidth = 128, kSheetHeight = 64;

struct QueuedDraw {
  bool rotated;
  SpriteSheetPart part;
  SpritePlacement rotatedPlace;
  PlainPlacement plainPlace;
  bool flushAfter;
};

std::vector<QueuedDraw> RandomDraws(const std::vector<uint32_t>& sheet, int count) {
  std::mt19937 engine(11);
  auto below = [&engine](int limit) {
    return static_cast<int>(engine() % static_cast<unsigned>(limit));
  };
  const SpriteBlend blends[] = {SpriteBlend::Copy, SpriteBlend::Alpha, SpriteBlend::Add};
  std::vector<QueuedDraw> draws;
  for (int i = 0; i < count; ++i) {
    QueuedDraw draw{};
    int width = 2 + below(60), height = 2 + below(60);
    draw.part = SpriteSheetPart{reinterpret_cast<const uint8_t*>(sheet.data()),
                                kSheetWidth * 4,
                                below(kSheetWidth - width),
                                below(kSheetHeight - height),
                                width,
                                height};
    SpriteBlend blend = blends[below(3)];
    bool transparent = below(4) != 0;
    // Some reach past every edge of the canvas.
    int x = below(kCanvasWidth + 80) - 40, y = below(kCanvasHeight + 80) - 40;
    draw.rotated = below(3) != 0;
    if (draw.rotated) {
      SpritePlacement& place = draw.rotatedPlace;
      place.x = x, place.y = y;
      place.scale = 0.5 + below(300) / 100.0;
      place.angle = below(6283) / 1000.0;
      place.blend = blend, place.opacity = below(256), place.transparent = transparent;
      place.mirrored = below(2) != 0, place.smooth = below(4) != 0;
    } else {
      PlainPlacement& place = draw.plainPlace;
      place.x = x, place.y = y;
      place.blend = blend, place.opacity = below(256), place.transparent = transparent;
      place.mirrored = below(2) != 0;
    }
    draw.flushAfter = below(500) == 0;
    draws.push_back(draw);
  }
  return draws;
}

TEST(SpriteBatchTest, BandsOverTheCoresLeaveTheCanvasAsDrawingEachInTurn) {
  std::mt19937 engine(3);
  std::vector<uint32_t> sheet(kSheetWidth * kSheetHeight);
  for (uint32_t& pixel : sheet) pixel = static_cast<uint32_t>(engine());
  std::vector<uint32_t> start(kCanvasWidth * kCanvasHeight);
  for (uint32_t& pixel : start) pixel = static_cast<uint32_t>(engine());
  // More than the queue holds, so that it also flushes on its own when full.
  const std::vector<QueuedDraw> draws = RandomDraws(sheet, SpriteBatch::kCapacity + 1500);

  std::vector<uint32_t> expected = start;
  CanvasPixels canvas{reinterpret_cast<uint8_t*>(expected.data()), kCanvasWidth * 4, kCanvasWidth,
                      kCanvasHeight};
  for (const QueuedDraw& draw : draws) {
    if (draw.rotated) {
      DrawRotatedSprite(canvas, draw.part, draw.rotatedPlace);
    } else {
      DrawPlainSprite(canvas, draw.part, draw.plainPlace);
    }
  }
  ASSERT_NE(expected, start);

  for (int helpers : {0, 1, SpriteBatch::kMaxHelpers}) {
    std::vector<uint32_t> batched = start;
    canvas.pixels = reinterpret_cast<uint8_t*>(batched.data());
    SpriteBatch batch(helpers);
    for (const QueuedDraw& draw : draws) {
      if (draw.rotated) {
        batch.AddRotated(canvas, draw.part, draw.rotatedPlace);
      } else {
        batch.AddPlain(canvas, draw.part, draw.plainPlace);
      }
      if (draw.flushAfter) batch.Flush();
    }
    batch.Flush();
    EXPECT_TRUE(batch.Empty());
    EXPECT_EQ(batched, expected) << helpers << " helper threads";
  }
}
}  // namespace

namespace {
// A batch made and dropped at once (a backend started and shut down straight away): its
// helpers may not have run a line yet when they are told to stop, and must stop all the same.
// Placements the sprite loop draws nothing for are not even queued: no scale, a scale that is not
// a number or past any size, an angle that is not a number.
TEST(SpriteBatchTest, UnusablePlacementsDrawNothing) {
  std::vector<uint32_t> sheet(16 * 16, 0xffffffffu);
  std::vector<uint32_t> pixels(kCanvasWidth * kCanvasHeight, 0x123456u);
  const std::vector<uint32_t> start = pixels;
  CanvasPixels canvas{reinterpret_cast<uint8_t*>(pixels.data()), kCanvasWidth * 4, kCanvasWidth,
                      kCanvasHeight};
  SpriteSheetPart part{reinterpret_cast<const uint8_t*>(sheet.data()), 16 * 4, 0, 0, 16, 16};
  SpriteBatch batch(1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  for (auto [scale, angle] : {std::pair{0.0, 0.0},
                              {-1.0, 0.0},
                              {nan, 0.0},
                              {infinity, 0.0},
                              {1.0, nan},
                              {1.0, infinity}}) {
    SpritePlacement place;
    place.x = 320, place.y = 240, place.scale = scale, place.angle = angle;
    batch.AddRotated(canvas, part, place);
  }
  batch.Flush();
  EXPECT_EQ(pixels, start);
}

TEST(SpriteBatchTest, HelpersStopEvenBeforeTheyFirstRun) {
  for (int round = 0; round < 300; ++round) {
    SpriteBatch batch(SpriteBatch::kMaxHelpers);
  }
}
}  // namespace
