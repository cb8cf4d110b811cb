/*
 * Builds small TGA and WAV files in memory, runs the SDL backend in a window around each test, and
 * reads pictures back in two ways. Capture goes through the platform's own bitmap save and fills
 * captured_, which Pixel then reads, while GrabWindow asks the X server for the window's contents.
 * SetUp must have started the platform before anything is drawn or captured.
 */
#include "tests/window/sdl_fixture.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_backend_internal.h"

// Mesa's software GL driver is unloaded when SDL quits; what it leaves cannot be named or told
// apart from a real leak, so these tests do not look for leaks.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

// GoogleTest finds this by argument-dependent lookup and uses it to print an Rgb in a failed
// assertion.
void PrintTo(const Rgb& colour, std::ostream* out) {
  *out << "(" << colour.r << ", " << colour.g << ", " << colour.b << ")";
}

::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, int tolerance) {
  if (std::abs(actual.r - expected.r) <= tolerance &&
      std::abs(actual.g - expected.g) <= tolerance &&
      std::abs(actual.b - expected.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "got (" << actual.r << ", " << actual.g << ", " << actual.b << "), expected ("
         << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

namespace {
// Low byte first, as TGA and WAV both store numbers: 640 (0x0280) becomes 80 02. Higher bits are
// dropped.
void Put16(std::vector<uint8_t>& bytes, int value) {
  bytes.push_back(static_cast<uint8_t>(value & 0xff));
  bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xff));
}
void Put32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}
void PutPixel(std::vector<uint8_t>& bytes, uint32_t argb) {
  bytes.push_back(static_cast<uint8_t>(argb));        // blue
  bytes.push_back(static_cast<uint8_t>(argb >> 8));   // green
  bytes.push_back(static_cast<uint8_t>(argb >> 16));  // red
  bytes.push_back(static_cast<uint8_t>(argb >> 24));  // alpha
}
}  // namespace

// `pixels` must hold width * height entries, since the run-length path indexes it by row.
std::vector<uint8_t> MakeTga(int width, int height, const std::vector<uint32_t>& pixels, bool rle) {
  // Image type 10 is run-length true colour, 2 is uncompressed. These 12 bytes and the six after
  // them make the 18-byte header.
  std::vector<uint8_t> bytes = {0, 0, static_cast<uint8_t>(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0,
                                0, 0};
  Put16(bytes, width);
  Put16(bytes, height);
  bytes.push_back(32);
  bytes.push_back(0x28);  // 8 alpha bits, rows stored from the top
  if (!rle) {
    for (uint32_t pixel : pixels) PutPixel(bytes, pixel);
    return bytes;
  }
  // Runs of equal pixels within a row become run packets, everything else raw packets.
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = &pixels[static_cast<size_t>(y * width)];
    for (int x = 0; x < width;) {
      // A packet stores its count less one in seven bits, hence the limit of 128. A run of 5 gets
      // the header 0x84.
      int run = 1;
      while (x + run < width && run < 128 && row[x + run] == row[x]) ++run;
      if (run > 1) {
        bytes.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
        PutPixel(bytes, row[x]);
        x += run;
      } else {
        // A raw packet holding a single pixel, so unequal neighbours cost five bytes each.
        bytes.push_back(0);
        PutPixel(bytes, row[x]);
        ++x;
      }
    }
  }
  return bytes;
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> MakeWav(int milliseconds, int peak) {
  constexpr int kRate = 22050;
  int samples = kRate * milliseconds / 1000;
  std::vector<uint8_t> bytes = {'R', 'I', 'F', 'F'};
  // The RIFF size leaves out its own first 8 bytes: 36 bytes of headers plus the samples. For 300
  // ms that is 6615 samples and 36 + 13230 = 13266.
  Put32(bytes, static_cast<uint32_t>(36 + samples * 2));
  for (char c : std::string("WAVEfmt ")) bytes.push_back(static_cast<uint8_t>(c));
  Put32(bytes, 16);
  Put16(bytes, 1);  // PCM
  Put16(bytes, 1);  // mono
  Put32(bytes, kRate);
  Put32(bytes, kRate * 2);
  Put16(bytes, 2);
  Put16(bytes, 16);
  for (char c : std::string("data")) bytes.push_back(static_cast<uint8_t>(c));
  Put32(bytes, static_cast<uint32_t>(samples * 2));
  for (int i = 0; i < samples; ++i)
    Put16(bytes, static_cast<int>(peak * std::sin(i * 0.1)) & 0xffff);
  return bytes;
}

// Throws std::out_of_range on an empty picture. Only the combined index is checked, so x == width
// reads the start of the next row.
Rgb WindowPicture::At(int x, int y) const {
  uint32_t p = pixels.at(static_cast<size_t>(y * width + x));
  return Rgb{static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
             static_cast<int>(p & 0xff)};
}

// Returns a picture of width 0 on each failure it detects.
WindowPicture GrabWindow(SDL_Window* window) {
  WindowPicture picture;
  SDL_SysWMinfo info;
  // SDL reads this version to learn the struct's layout, so it must be set before the query.
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return picture;
  }
  Display* display = info.info.x11.display;
  // Waits until the server has handled the requests sent so far; False keeps queued events for
  // SDL.
  XSync(display, False);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return picture;
  XImage* image =
      XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(attributes.width),
                static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return picture;
  picture.width = attributes.width;
  picture.height = attributes.height;
  picture.pixels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      picture.pixels[static_cast<size_t>(y * picture.width + x)] =
          static_cast<uint32_t>(p & 0xffffff);
    }
  }
  XDestroyImage(image);
  return picture;
}

SdlBackend& SdlFixture::Sdl() const { return static_cast<SdlBackend&>(*backend_); }

void SdlFixture::SetUp() {
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char folder[] = "/tmp/kelvaro_sdl_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  folder_ = folder;
  backend_ = MakeSdlBackend(Preferences());
  // Here the backend exists, so an override can already use Sdl().
  BeforeStartup();
  UseBackend(backend_.get());
  ChangeWindowMode(1);
  SetScreenMode(640, 480, 32, 60);
  // A failure only leaves this function; a derived SetUp must check HasFatalFailure before going
  // on.
  ASSERT_EQ(PlatformStartup(), 0) << "the window tests need an X display (xvfb-run)";
  SetDrawTarget(kDrawTargetBack);
}

void SdlFixture::TearDown() {
  PlatformShutdown();
  // Detached before it is destroyed, because UseBackend was given a bare pointer.
  UseBackend(nullptr);
  backend_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string SdlFixture::GamePath(const std::string& name) const {
  return folder_.string() + "\\" + name;
}

void SdlFixture::Capture() {
  // Emptied first, so after a failed capture Pixel throws instead of reading the old picture.
  captured_.clear();
  // A save never replaces a file: the previous capture goes first.
  std::filesystem::remove(HostPath("canvas.bmp"));
  ASSERT_EQ(SaveScreenBitmap(0, 0, 640, 480, GamePath("canvas.bmp").c_str()), 0);
  SDL_Surface* loaded = SDL_LoadBMP(HostPath("canvas.bmp").c_str());
  ASSERT_NE(loaded, nullptr) << SDL_GetError();
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(argb, nullptr);
  ASSERT_EQ(argb->w, 640);
  ASSERT_EQ(argb->h, 480);
  captured_.resize(640 * 480);
  // Copied by row because the surface's pitch may exceed 640 * 4 bytes.
  for (int y = 0; y < 480; ++y) {
    std::memcpy(&captured_[static_cast<size_t>(y * 640)],
                static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch, 640 * 4);
  }
  SDL_FreeSurface(argb);
}

Rgb SdlFixture::Pixel(int x, int y) const {
  uint32_t p = captured_.at(static_cast<size_t>(y * 640 + x));
  return Rgb{static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
             static_cast<int>(p & 0xff)};
}

// Leaves blending at kBlendNone for whatever is drawn next.
void SdlFixture::Background(Rgb colour) {
  SetBlend(kBlendNone, 255);
  FillBox(0, 0, 640, 480, PackColor(colour.r, colour.g, colour.b), 1);
}
