// The real SDL platform, started in a window on the test's X display, with tiny generated
// asset files in a temporary folder and a way to read back the canvas through a saved bitmap.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/display_preferences.h"

class SdlBackend;
struct SDL_Window;

struct Rgb {
  int r = 0, g = 0, b = 0;
};
inline bool operator==(const Rgb& a, const Rgb& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}
void PrintTo(const Rgb& colour, std::ostream* out);
::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, int tolerance = 3);

// A 32-bit TGA with alpha; `pixels` are 0xAARRGGBB, rows from the top.
std::vector<uint8_t> MakeTga(int width, int height, const std::vector<uint32_t>& pixels, bool rle);
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
// A mono 16-bit WAV of a tone at 22.05 kHz, quiet unless a peak (up to 32767) is given.
std::vector<uint8_t> MakeWav(int milliseconds, int peak = 1000);

// What the X server shows in a window (0xRRGGBB pixels, rows from the top): the picture a
// player sees, whichever way it got there.
struct WindowPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  Rgb At(int x, int y) const;
};
WindowPicture GrabWindow(SDL_Window* window);

class SdlFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The display choices the backend starts with; the machine's own by default.
  virtual DisplayPreferences Preferences() const { return {}; }
  // Between making the backend and starting it.
  virtual void BeforeStartup() {}
  SdlBackend& Sdl() const;

  // A file in the temporary folder, named the game's way with a "\\" separator.
  std::string GamePath(const std::string& name) const;
  std::filesystem::path HostPath(const std::string& name) const { return folder_ / name; }
  // Saves the canvas and reads it back. Valid until the next call.
  void Capture();
  Rgb Pixel(int x, int y) const;
  void Background(Rgb colour);

  std::unique_ptr<PlatformBackend> backend_;
  std::filesystem::path folder_;
  std::vector<uint32_t> captured_;
};
