// How the canvas reaches the window on both present paths (the GPU path runs on Mesa's
// llvmpipe under Xvfb): the picture read back from the X server, the window's size at start,
// sharp and smooth scaling, the letterbox, and full screen at a key.
#include <SDL.h>

#include <string>

#include "platform/platform.h"
#include "platform/screen_fit.h"
#include "platform/sdl/sdl_backend_internal.h"
#include "tests/window/sdl_fixture.h"

namespace {
constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0};

DisplayPreferences Choose(PresentChoice present, ScalingChoice scaling = ScalingChoice::Automatic) {
  DisplayPreferences preferences;
  preferences.present = present;
  preferences.scaling = scaling;
  return preferences;
}

const char* PathName(PresentChoice present) {
  return present == PresentChoice::Gpu ? "Gpu" : "Software";
}

// Columns of one pixel, red and blue by turns: any filtering shows as mixed colours.
void DrawStripes() {
  SetBlend(kBlendNone, 255);
  for (int x = 0; x < 640; ++x) {
    uint32_t colour = x % 2 == 0 ? PackColor(255, 0, 0) : PackColor(0, 0, 255);
    FillBox(x, 0, x + 1, 480, colour, 1);
  }
}

class PresentFixture : public SdlFixture {
 protected:
  DisplayPreferences Preferences() const override { return preferences_; }
  void Start(const DisplayPreferences& preferences) {
    preferences_ = preferences;
    SdlFixture::SetUp();
  }
  // Resizes the window as a player dragging its corner would, and waits until SDL sees it.
  void Resize(int width, int height) {
    SDL_Window* window = Sdl().Presenter().window();
    SDL_SetWindowPosition(window, 0, 0);
    SDL_SetWindowSize(window, width, height);
    for (int i = 0; i < 100; ++i) {
      ProcessMessage();
      int w = 0, h = 0;
      SDL_GetWindowSize(window, &w, &h);
      if (w == width && h == height) return;
      SDL_Delay(10);
    }
    FAIL() << "the window did not take the size " << width << "x" << height;
  }
  WindowPicture Shown() {
    PresentFrame();
    return GrabWindow(Sdl().Presenter().window());
  }
  // Pixels of the picture's inside that are neither pure red nor pure blue.
  static int MixedPixels(const WindowPicture& shown, const ScreenRect& picture) {
    int mixed = 0;
    for (int y = picture.y + 2; y < picture.y + picture.h - 2; y += 7) {
      for (int x = picture.x + 2; x < picture.x + picture.w - 2; ++x) {
        Rgb c = shown.At(x, y);
        if (!(c == kRed) && !(c == kBlue)) ++mixed;
      }
    }
    return mixed;
  }

  DisplayPreferences preferences_;
};

class PresentPathTest : public PresentFixture, public ::testing::WithParamInterface<PresentChoice> {
 protected:
  void SetUp() override { Start(Choose(GetParam())); }
};

TEST_P(PresentPathTest, TakesThePathAskedFor) {
  const SdlPresenter& presenter = Sdl().Presenter();
  if (GetParam() == PresentChoice::Gpu) {
    EXPECT_EQ(presenter.path(), SdlPresenter::Path::Gpu) << presenter.Reason();
    EXPECT_STREQ(Sdl().RendererName(), "opengl");
  } else {
    EXPECT_EQ(presenter.path(), SdlPresenter::Path::Software);
    EXPECT_STREQ(Sdl().RendererName(), "software");
    EXPECT_FALSE(presenter.VsyncOn());
  }
}

// No window manager here: the frame is nothing and the whole screen is usable.
TEST_P(PresentPathTest, OpensAtTheLargestWholeMultipleThatFits) {
  SDL_Rect usable{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  int scale = LargestWindowScale(usable.w, usable.h, 0, 0);
  WindowPicture shown = GrabWindow(Sdl().Presenter().window());
  EXPECT_EQ(shown.width, 640 * scale);
  EXPECT_EQ(shown.height, 480 * scale);
}

// At a whole multiple each canvas pixel is an even square of its own colour.
TEST_P(PresentPathTest, WholeMultiplesShowEveryCanvasPixelAsASquare) {
  Background(Rgb{0, 0, 0});
  for (int y = 0; y < 480; y += 16) {
    for (int x = 0; x < 640; x += 16) {
      FillBox(x, y, x + 16, y + 16, PackColor(x * 255 / 640, y * 255 / 480, (x + y) % 256), 1);
    }
  }
  DrawStripes();  // the left half again, as single columns
  FillBox(320, 0, 640, 480, PackColor(20, 200, 90), 1);
  Capture();
  for (int scale : {1, 2}) {
    Resize(640 * scale, 480 * scale);
    WindowPicture shown = Shown();
    ASSERT_EQ(shown.width, 640 * scale);
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        ASSERT_EQ(shown.At(x, y), Pixel(x / scale, y / scale))
            << "at " << x << "," << y << " scale " << scale;
      }
    }
  }
}

// Alt+Enter, Alt and the keypad's Enter, and F11 switch full screen and back; a plain Enter,
// and a key held down until it repeats, do not. The canvas is not touched.
TEST_P(PresentPathTest, FullScreenKeysSwitchBothWays) {
  struct KeyCase {
    SDL_Scancode key;
    Uint16 modifiers;
    Uint8 repeat;
    bool switches;
  };
  const KeyCase cases[] = {
      {SDL_SCANCODE_F11, KMOD_NONE, 0, true},      {SDL_SCANCODE_RETURN, KMOD_LALT, 0, true},
      {SDL_SCANCODE_KP_ENTER, KMOD_RALT, 0, true}, {SDL_SCANCODE_RETURN, KMOD_NONE, 0, false},
      {SDL_SCANCODE_F11, KMOD_NONE, 1, false},     {SDL_SCANCODE_F10, KMOD_NONE, 0, false},
  };
  Background(Rgb{10, 20, 30});
  FillBox(100, 100, 200, 200, PackColor(250, 240, 230), 1);
  Capture();
  std::vector<uint32_t> before = captured_;
  SDL_Window* window = Sdl().Presenter().window();
  // Full screen is the window covering the display (here, with no window manager, the
  // presenter moves it there itself), and the presenter knowing so.
  auto fullScreen = [&] {
    SDL_Rect display{};
    EXPECT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    int x = -1, y = -1, width = 0, height = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &width, &height);
    bool covers = x == display.x && y == display.y && width == display.w && height == display.h;
    EXPECT_EQ(covers, Sdl().Presenter().FullScreen());
    return covers;
  };
  for (const KeyCase& c : cases) {
    for (bool expectFull : {c.switches, false}) {
      SDL_Event press{};
      press.type = SDL_KEYDOWN;
      press.key.windowID = SDL_GetWindowID(window);
      press.key.state = SDL_PRESSED;
      press.key.repeat = c.repeat;
      press.key.keysym.scancode = c.key;
      press.key.keysym.sym = SDL_GetKeyFromScancode(c.key);
      press.key.keysym.mod = c.modifiers;
      ASSERT_EQ(SDL_PushEvent(&press), 1);
      ASSERT_EQ(ProcessMessage(), 0);
      PresentFrame();
      EXPECT_EQ(fullScreen(), expectFull) << SDL_GetScancodeName(c.key) << " modifiers "
                                          << c.modifiers << " repeat " << int{c.repeat};
      if (!c.switches) break;
    }
  }
  Capture();
  EXPECT_EQ(captured_, before);
}

// While a rebinding takes every key, F11 and Alt+Enter switch nothing and read as held keys;
// given back, F11 switches again.
TEST_P(PresentPathTest, KeysGivenToTheGameSwitchNothing) {
  SDL_Window* window = Sdl().Presenter().window();
  auto press = [&](SDL_Scancode key, Uint16 modifiers) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(window);
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = key;
    event.key.keysym.sym = SDL_GetKeyFromScancode(key);
    event.key.keysym.mod = modifiers;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    ASSERT_EQ(ProcessMessage(), 0);
    PresentFrame();
  };
  ASSERT_FALSE(Sdl().Presenter().FullScreen());
  GiveEveryKeyToGame(1);
  press(SDL_SCANCODE_F11, KMOD_NONE);
  EXPECT_FALSE(Sdl().Presenter().FullScreen());
  EXPECT_EQ(IsKeyDown(kKeyF11), 1);  // tapped since the last pump: it counts for one pass
  press(SDL_SCANCODE_RETURN, KMOD_LALT);
  EXPECT_FALSE(Sdl().Presenter().FullScreen());
  GiveEveryKeyToGame(0);
  press(SDL_SCANCODE_F11, KMOD_NONE);
  EXPECT_TRUE(Sdl().Presenter().FullScreen());
  press(SDL_SCANCODE_F11, KMOD_NONE);
  EXPECT_FALSE(Sdl().Presenter().FullScreen());
}

INSTANTIATE_TEST_SUITE_P(Paths, PresentPathTest,
                         ::testing::Values(PresentChoice::Software, PresentChoice::Gpu),
                         [](const ::testing::TestParamInfo<PresentChoice>& testInfo) {
                           return std::string(PathName(testInfo.param));
                         });

// Sharp where the picture is a whole multiple, smooth elsewhere, unless a choice forces one;
// black bars where the window's shape is not 4:3. (Windows stay inside the 1280 x 1024 test
// screen: the X server reads back only what is on it.)
struct ScalingCase {
  const char* name;
  PresentChoice present;
  ScalingChoice scaling;
  int width, height;
  bool sharp;
};
void PrintTo(const ScalingCase& c, std::ostream* out) { *out << c.name; }

class ScalingTest : public PresentFixture, public ::testing::WithParamInterface<ScalingCase> {
 protected:
  void SetUp() override { Start(Choose(GetParam().present, GetParam().scaling)); }
};

TEST_P(ScalingTest, SharpOrSmoothInsideBlackBars) {
  const ScalingCase& c = GetParam();
  Resize(c.width, c.height);
  DrawStripes();
  WindowPicture shown = Shown();
  ASSERT_EQ(shown.width, c.width);
  ScreenRect picture = Letterbox(c.width, c.height);
  int mixed = MixedPixels(shown, picture);
  if (c.sharp) {
    EXPECT_EQ(mixed, 0);
  } else {
    EXPECT_GT(mixed, (picture.w - 4) * (picture.h / 7) / 4);
  }
  // The bars, and the picture's own edges.
  if (picture.x > 0) {
    EXPECT_EQ(shown.At(picture.x - 1, c.height / 2), kBlack);
    EXPECT_EQ(shown.At(picture.x + picture.w, c.height / 2), kBlack);
    EXPECT_EQ(shown.At(0, 0), kBlack);
  }
  if (picture.y > 0) {
    EXPECT_EQ(shown.At(c.width / 2, picture.y - 1), kBlack);
    EXPECT_EQ(shown.At(c.width / 2, picture.y + picture.h), kBlack);
  }
  EXPECT_NE(shown.At(picture.x + 1, picture.y + 1), kBlack);
  EXPECT_NE(shown.At(picture.x + picture.w - 2, picture.y + picture.h - 2), kBlack);
}

using P = PresentChoice;
using S = ScalingChoice;
INSTANTIATE_TEST_SUITE_P(
    Sizes, ScalingTest,
    ::testing::Values(ScalingCase{"SoftwareDouble", P::Software, S::Automatic, 1280, 960, true},
                      ScalingCase{"GpuDouble", P::Gpu, S::Automatic, 1280, 960, true},
                      ScalingCase{"SoftwareOddSize", P::Software, S::Automatic, 1000, 750, false},
                      ScalingCase{"GpuOddSize", P::Gpu, S::Automatic, 1000, 750, false},
                      ScalingCase{"SoftwareForcedSharp", P::Software, S::Sharp, 1000, 750, true},
                      ScalingCase{"GpuForcedSharp", P::Gpu, S::Sharp, 1000, 750, true},
                      ScalingCase{"SoftwareForcedSmooth", P::Software, S::Smooth, 1280, 960, false},
                      ScalingCase{"GpuForcedSmooth", P::Gpu, S::Smooth, 1280, 960, false},
                      ScalingCase{"SoftwareWideBars", P::Software, S::Automatic, 1200, 480, true},
                      ScalingCase{"GpuWideBars", P::Gpu, S::Automatic, 1200, 480, true},
                      ScalingCase{"SoftwareTallBars", P::Software, S::Automatic, 1280, 1000, true},
                      ScalingCase{"GpuTallBars", P::Gpu, S::Automatic, 1280, 1000, true},
                      ScalingCase{"SoftwareOddBars", P::Software, S::Automatic, 1000, 1000, false},
                      ScalingCase{"GpuOddBars", P::Gpu, S::Automatic, 1000, 1000, false}),
    [](const ::testing::TestParamInfo<ScalingCase>& testInfo) { return testInfo.param.name; });

// A frame of the game's kinds of drawing: fills under every blend, turned and scaled sprites,
// a stretched quad and text.
void DrawMixedFrame(const std::string& sheetPath) {
  SetBlend(kBlendNone, 255);
  FillBox(0, 0, 640, 480, PackColor(30, 10, 60), 1);
  SetBlend(kBlendAlpha, 140);
  FillBox(40, 40, 400, 300, PackColor(250, 200, 20), 1);
  SetBlend(kBlendAdd, 200);
  FillBox(200, 150, 600, 450, PackColor(20, 90, 200), 1);
  SetBlend(kBlendNone, 255);
  ImageHandle sheet = LoadImageFile(sheetPath.c_str());
  SetSmoothScaling(1);
  for (int i = 0; i < 40; ++i) {
    SetBlend(i % 3 == 0 ? kBlendAdd : kBlendAlpha, 100 + i * 3);
    DrawImageRotated(40 + i * 14, 60 + (i * 37) % 380, 0.5 + i * 0.1, i * 0.3, sheet, 1);
  }
  SetBlend(kBlendNone, 255);
  DrawImageQuad(500, 20, 620, 40, 600, 160, 480, 120, sheet, 1);
  int font = CreateFontToHandle("Georgia", 24, 8, kFontTypeAntialiasedEdge);
  DrawTextWithFont(60, 400, "Kelvaro 0123", PackColor(255, 255, 255), font, PackColor(0, 0, 0));
}

// The two paths share the canvas: a frame gives the same pixels on both, in the canvas and
// on the screen.
class PresentPathsTest : public PresentFixture {
 protected:
  void SetUp() override {}
  void BeforeStartup() override {
    if (assumeGpuDevice_) Sdl().Presenter().AssumeGpuDevice();
  }
  bool assumeGpuDevice_ = false;
};

TEST_F(PresentPathsTest, BothPathsShowTheSamePixels) {
  std::vector<uint32_t> canvases[2];
  WindowPicture screens[2];
  const PresentChoice paths[2] = {PresentChoice::Software, PresentChoice::Gpu};
  for (int i = 0; i < 2; ++i) {
    if (i > 0) SdlFixture::TearDown();
    Start(Choose(paths[i]));
    ASSERT_FALSE(HasFatalFailure());
    std::vector<uint32_t> sprite(24 * 16);
    for (size_t k = 0; k < sprite.size(); ++k) {
      sprite[k] = (k % 24 < 12 ? 0xc0ff4020u : 0x8020c0ffu) ^ static_cast<uint32_t>(k * 7919);
    }
    WriteFile(HostPath("sprite.tga"), MakeTga(24, 16, sprite, false));
    DrawMixedFrame(GamePath("sprite.tga"));
    Capture();
    canvases[i] = captured_;
    Resize(1280, 960);
    screens[i] = Shown();
  }
  EXPECT_EQ(canvases[0], canvases[1]);
  ASSERT_EQ(screens[0].width, 1280);
  ASSERT_EQ(screens[1].width, 1280);
  size_t differing = 0;
  for (size_t k = 0; k < screens[0].pixels.size(); ++k) {
    differing += screens[0].pixels[k] != screens[1].pixels[k] ? 1 : 0;
  }
  EXPECT_EQ(differing, 0u);
}

// On a machine with a GPU device but only a CPU rasteriser behind GL (Xvfb gives llvmpipe),
// the automatic choice leaves GL for the software path.
TEST_F(PresentPathsTest, AutomaticChoiceLeavesACpuRasteriserForTheSoftwarePath) {
  assumeGpuDevice_ = true;
  Start(DisplayPreferences{});
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Sdl().Presenter().path(), SdlPresenter::Path::Software);
  EXPECT_NE(Sdl().Presenter().Reason().find("llvmpipe"), std::string::npos)
      << Sdl().Presenter().Reason();
  // And frames still show.
  Background(Rgb{0, 200, 0});
  WindowPicture shown = Shown();
  ASSERT_GT(shown.width, 0);
  EXPECT_EQ(shown.At(shown.width / 2, shown.height / 2), (Rgb{0, 200, 0}));
}
}  // namespace
