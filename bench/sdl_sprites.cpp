// How long the canvas takes to draw a full screen of bullets: 3072 rotated, alpha-blended
// sprites of 8 to 40 pixels a frame, shown by each present path ("software": copied into the
// window by the CPU; "gpu": uploaded to a GL renderer's texture). Needs an X display:
//   xvfb-run -a build/<x>/bench/sdl_sprite_bench [gpu|software ...]
// Prints milliseconds per frame for the draws alone (finished by reading one pixel back) and
// the frame rate reached when every frame is also presented through the pacer.
#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend_internal.h"

namespace {
constexpr int kSprites = 3072;
constexpr int kFrames = 120;
constexpr int kCellSizes[] = {8, 16, 24, 32, 40};

// One row of soft round sprites, one cell per size, as a 32-bit TGA.
void WriteSheet(const std::string& path) {
  int width = 0;
  for (int size : kCellSizes) width += size;
  int height = 40;
  std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  auto put16 = [&](int v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  };
  put16(width);
  put16(height);
  bytes.push_back(32);
  bytes.push_back(0x28);
  for (int y = 0; y < height; ++y) {
    int cellX = 0;
    for (int size : kCellSizes) {
      for (int x = 0; x < size; ++x) {
        double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
        double edge = 1.0 - std::sqrt(dx * dx + dy * dy) / (size / 2.0);
        auto alpha = static_cast<uint8_t>(std::clamp(edge * 2.0, 0.0, 1.0) * 255);
        bytes.insert(bytes.end(), {255, static_cast<uint8_t>(128 + x * 3), 64, alpha});
      }
      cellX += size;
    }
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

struct Sprite {
  int x, y, cell;
  double angle;
};

void Measure(const char* path, const std::string& sheetPath, const std::string& pixelPath) {
  DisplayPreferences preferences;
  preferences.present = std::string(path) == "gpu" ? PresentChoice::Gpu : PresentChoice::Software;
  SdlBackend backend(preferences);
  UseBackend(&backend);
  ChangeWindowMode(1);
  if (PlatformStartup() != 0) {
    std::printf("%-10s could not start\n", path);
    UseBackend(nullptr);
    return;
  }
  SetDrawTarget(kDrawTargetBack);
  SetSmoothScaling(1);
  ImageHandle sheet = LoadImageFile(sheetPath.c_str());
  std::vector<ImageHandle> cells;
  int x = 0;
  for (int size : kCellSizes) {
    cells.push_back(CutSubImage(x, 0, size, size, sheet));
    x += size;
  }
  std::mt19937 random(7);
  std::vector<Sprite> sprites(kSprites);
  for (Sprite& s : sprites) {
    s = Sprite{static_cast<int>(random() % 384) + 128, static_cast<int>(random() % 448) + 16,
               static_cast<int>(random() % cells.size()),
               static_cast<double>(random() % 628) / 100.0};
  }
  auto drawFrame = [&](int frame) {
    SetBlend(kBlendNone, 255);
    FillBox(0, 0, 640, 480, PackColor(0, 0, 32), 1);
    SetBlend(kBlendAlpha, 255);
    for (const Sprite& s : sprites) {
      DrawImageRotated(s.x, s.y, 1.0, s.angle + frame * 0.01, cells[static_cast<size_t>(s.cell)],
                       1);
    }
    SetBlend(kBlendNone, 255);
  };

  using Clock = std::chrono::steady_clock;
  // Reading a pixel back waits for the drawing to be done. A save never replaces a file, so
  // each one removes the last.
  auto readBack = [&pixelPath] {
    std::filesystem::remove(pixelPath);
    SaveScreenBitmap(0, 0, 1, 1, pixelPath.c_str());
  };
  drawFrame(0);
  readBack();
  auto start = Clock::now();
  for (int frame = 0; frame < kFrames; ++frame) {
    drawFrame(frame);
    readBack();
  }
  double drawMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kFrames;

  start = Clock::now();
  for (int frame = 0; frame < kFrames; ++frame) {
    drawFrame(frame);
    PresentFrame();
    ProcessMessage();
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%-10s renderer %-9s %5.1f ms per frame of %d sprites; presented: %5.1f frames/s\n",
              path, backend.RendererName(), drawMs, kSprites, kFrames / seconds);
  PlatformShutdown();
  UseBackend(nullptr);
}
}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  char folder[] = "/tmp/kelvaro_bench_XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  std::string sheet = std::string(folder) + "/sprites.tga";
  WriteSheet(sheet);
  std::vector<const char*> paths;
  for (int i = 1; i < argc; ++i) paths.push_back(argv[i]);
  if (paths.empty()) paths = {"gpu", "software"};
  for (const char* path : paths) Measure(path, sheet, std::string(folder) + "/pixel.bmp");
  std::filesystem::remove_all(folder);
  return 0;
}
