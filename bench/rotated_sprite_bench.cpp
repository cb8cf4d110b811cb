// The rotated-sprite loop on its own, eight and four pixels at a time against one at a time
// (eight needs AVX2, four SSE2): a field of 3000 bullet-sized sprites (16 to 32 pixels, soft
// edges, turned every which way) blended into a 640 x 480 canvas, as the worst moments of the
// fight draw them; and a ninth as many at three times the size (as many pixels, in long runs),
// as flashes draw them. No display needed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/canvas/rotated_sprite.h"

namespace {
constexpr int kCanvasWidth = 640, kCanvasHeight = 480;
constexpr int kSprites = 3000;
constexpr int kCells[] = {16, 24, 32};

struct Scene {
  std::vector<uint32_t> canvas = std::vector<uint32_t>(kCanvasWidth * kCanvasHeight, 0x203040u);
  std::vector<uint32_t> sheet;
  int sheetWidth = 0;
  std::vector<SpritePlacement> places;
  std::vector<int> cells;
};

// Round sprites: solid middles, soft rims, clear corners.
Scene MakeScene(SpriteBlend blend, bool smooth, int scale) {
  Scene scene;
  for (int cell : kCells) scene.sheetWidth += cell;
  scene.sheet.assign(static_cast<size_t>(scene.sheetWidth) * 32, 0);
  for (int left = 0; int cell : kCells) {
    for (int y = 0; y < cell; ++y) {
      for (int x = 0; x < cell; ++x) {
        double dx = x + 0.5 - cell / 2.0, dy = y + 0.5 - cell / 2.0;
        double edge = 1.0 - (dx * dx + dy * dy) / (cell * cell / 4.0);
        auto alpha = static_cast<uint32_t>(edge <= 0 ? 0 : edge > 0.5 ? 255 : edge * 510);
        scene.sheet[static_cast<size_t>(y * scene.sheetWidth + left + x)] = alpha << 24 | 0x40a0ffu;
      }
    }
    left += cell;
  }
  std::mt19937 random(7);
  for (int i = 0; i < kSprites / (scale * scale); ++i) {
    SpritePlacement place;
    place.x = static_cast<int>(random() % kCanvasWidth);
    place.y = static_cast<int>(random() % kCanvasHeight);
    place.angle = static_cast<double>(random() % 6283) / 1000.0;
    place.blend = blend, place.smooth = smooth, place.opacity = 255, place.scale = scale;
    scene.places.push_back(place);
    scene.cells.push_back(static_cast<int>(random() % 3));
  }
  return scene;
}

template <SpriteLoop kLoop>
void DrawField(benchmark::State& state) {
  if (WidestSpriteLoop() < kLoop) {
    state.SkipWithError(kLoop == SpriteLoop::EightWide ? "this processor has no AVX2"
                                                       : "this processor has no SSE2");
    return;
  }
  Scene scene = MakeScene(state.range(0) != 0 ? SpriteBlend::Add : SpriteBlend::Alpha,
                          state.range(1) != 0, static_cast<int>(state.range(2)));
  CanvasPixels canvas{reinterpret_cast<uint8_t*>(scene.canvas.data()), kCanvasWidth * 4,
                      kCanvasWidth, kCanvasHeight};
  int cellLeft[3] = {0, kCells[0], kCells[0] + kCells[1]};
  for (auto _ : state) {
    for (size_t i = 0; i < scene.places.size(); ++i) {
      int cell = scene.cells[i];
      SpriteSheetPart part{reinterpret_cast<const uint8_t*>(scene.sheet.data()),
                           scene.sheetWidth * 4,
                           cellLeft[cell],
                           0,
                           kCells[cell],
                           kCells[cell]};
      DrawRotatedSpriteWith(kLoop, canvas, part, scene.places[i]);
    }
    benchmark::DoNotOptimize(scene.canvas.data());
  }
}
void OneAtATime(benchmark::State& state) { DrawField<SpriteLoop::OnePixel>(state); }
void FourAtATime(benchmark::State& state) { DrawField<SpriteLoop::FourWide>(state); }
void EightAtATime(benchmark::State& state) { DrawField<SpriteLoop::EightWide>(state); }
}  // namespace

// Arguments: additive (0/1), smooth (0/1), scale (1: 3000 sprites, 3: 333).
BENCHMARK(OneAtATime)->ArgsProduct({{0, 1}, {0, 1}, {1, 3}})->Unit(benchmark::kMillisecond);
BENCHMARK(FourAtATime)->ArgsProduct({{0, 1}, {0, 1}, {1, 3}})->Unit(benchmark::kMillisecond);
BENCHMARK(EightAtATime)->ArgsProduct({{0, 1}, {0, 1}, {1, 3}})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
