#include "platform/sdl/sdl_presenter.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/sdl/sdl_x11.h"

namespace {
constexpr unsigned kGlRenderer = 0x1F01;  // glGetString's name for the renderer string

// Mesa's rasterisers that run on the CPU: with them a GL renderer only adds work.
bool DrawsOnCpu(std::string_view glRenderer) {
  std::string lower(glRenderer);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swr "}) {
    if (lower.find(name) != std::string::npos) return true;
  }
  return false;
}

// The GL renderer string of the renderer's context (current right after it was made);
// empty for renderers that are not GL.
std::string ReadGlRenderer(const SDL_RendererInfo& info) {
  if (std::strncmp(info.name, "opengl", 6) != 0) return {};
  using GetString = const unsigned char* (*)(unsigned);
  void* address = SDL_GL_GetProcAddress("glGetString");
  if (address == nullptr) return {};
  GetString getString = nullptr;
  std::memcpy(&getString, &address, sizeof getString);
  const unsigned char* text = getString(kGlRenderer);
  return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

SDL_Rect ToSdl(const ScreenRect& rect) { return SDL_Rect{rect.x, rect.y, rect.w, rect.h}; }

// Whether a window manager looks after the window. Full screen is its work: on an X server
// without one (a bare server, a kiosk) nobody resizes the window, yet SDL takes it for the
// display's size. An X11 window manager says it runs on the root window (and one that was
// killed says so still: the check looks further); every other video driver has one of its own.
bool WindowManagerRuns(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return true;
  }
  return X11WindowManagerRuns(info.info.x11.display);
#else
  (void)window;
  return true;
#endif
}

// Black where the picture is not: the bars of the letterbox.
void FillBars(SDL_Surface* screen, const ScreenRect& picture) {
  const SDL_Rect bars[] = {
      {0, 0, screen->w, picture.y},
      {0, picture.y + picture.h, screen->w, screen->h - picture.y - picture.h},
      {0, picture.y, picture.x, picture.h},
      {picture.x + picture.w, picture.y, screen->w - picture.x - picture.w, picture.h},
  };
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(screen, &bar, 0);
  }
}

// One canvas row widened: each pixel `kScale` times. A fixed scale lets the compiler unroll
// and vectorise the copies.
template <int kScale>
void WidenRow(const Uint32* from, Uint32* to, int width) {
  for (int x = 0; x < width; ++x) {
    for (int k = 0; k < kScale; ++k) to[x * kScale + k] = from[x];
  }
}

// Each canvas pixel as a `scale` x `scale` square: one row widened, then copied down.
// Both surfaces have the same 32-bit layout.
void ScaleWhole(const SDL_Surface* canvas, SDL_Surface* screen, const ScreenRect& picture,
                int scale) {
  auto* screenBytes = static_cast<Uint8*>(screen->pixels);
  const auto* canvasBytes = static_cast<const Uint8*>(canvas->pixels);
  const size_t rowBytes = static_cast<size_t>(picture.w) * 4;
  for (int y = 0; y < canvas->h; ++y) {
    const auto* from = reinterpret_cast<const Uint32*>(canvasBytes + y * canvas->pitch);
    Uint8* firstRow = screenBytes + (picture.y + y * scale) * screen->pitch + picture.x * 4;
    auto* to = reinterpret_cast<Uint32*>(firstRow);
    switch (scale) {
      case 2:
        WidenRow<2>(from, to, canvas->w);
        break;
      case 3:
        WidenRow<3>(from, to, canvas->w);
        break;
      case 4:
        WidenRow<4>(from, to, canvas->w);
        break;
      default:
        for (int x = 0; x < canvas->w; ++x) {
          for (int k = 0; k < scale; ++k) *to++ = from[x];
        }
        break;
    }
    for (int k = 1; k < scale; ++k) std::memcpy(firstRow + k * screen->pitch, firstRow, rowBytes);
  }
}
}  // namespace

bool SdlPresenter::HasGpuDevice() const {
  std::error_code error;
  if (std::filesystem::exists("/dev/nvidia0", error)) return true;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with("renderD") || name.starts_with("card")) return true;
  }
  return false;
}

bool SdlPresenter::Open(const DisplayPreferences& preferences, const char* title, bool fullScreen,
                        bool show) {
  Close();
  scaling_ = preferences.scaling;
  fullScreen_ = fullScreen;
  automaticScale_ = preferences.windowScale == 0;
  fitted_ = false;
  display_ = 0;
  if (SDL_GetDisplayUsableBounds(display_, &usable_) != 0) {
    usable_ = SDL_Rect{0, 0, kPictureWidth, kPictureHeight};
  }
  // The frame is not known before the window shows; it is checked then.
  int scale =
      automaticScale_ ? LargestWindowScale(usable_.w, usable_.h, 0, 0) : preferences.windowScale;

  const char* driver = SDL_GetCurrentVideoDriver();
  bool screenless = driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
                    std::strcmp(driver, "dummy") == 0;
  bool tryGpu = false;
  if (preferences.present == PresentChoice::Software) {
    reason_ = "chosen by the player";
  } else if (preferences.present == PresentChoice::Gpu) {
    tryGpu = true;
  } else if (screenless) {
    reason_ = std::string("the video driver \"") + (driver ? driver : "none") + "\" has no GPU";
  } else if (!assumeGpuDevice_ && !HasGpuDevice()) {
    reason_ = "no GPU device on this machine: nothing in /dev/dri";
  } else {
    tryGpu = true;
  }

  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN |
                 (fullScreen ? Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP} : 0u);
  auto create = [&](Uint32 extra) {
    return SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED_DISPLAY(display_),
                            SDL_WINDOWPOS_CENTERED_DISPLAY(display_), kPictureWidth * scale,
                            kPictureHeight * scale, flags | extra);
  };
  // A GL window from the start: giving it a GL renderer later would make SDL rebuild it.
  if (tryGpu) window_ = create(SDL_WINDOW_OPENGL);
  if (tryGpu && window_ == nullptr) {
    reason_ = std::string("no GL window: ") + SDL_GetError();
    tryGpu = false;
  }
  if (window_ == nullptr) window_ = create(0);
  if (window_ == nullptr) return false;
  managed_ = WindowManagerRuns(window_);
  coveringDisplay_ = false;
  if (fullScreen && !managed_) {
    // Still hidden: the window takes its windowed place, then covers the display itself.
    SDL_SetWindowFullscreen(window_, 0);
    ApplyFullScreen();
  }

  path_ = tryGpu && OpenGpu(preferences) ? Path::Gpu : Path::Software;
  if (path_ == Path::Software) {
    // The window's surface must be plain memory shown by the windowing system, not a texture
    // of a GL renderer made behind our back.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (screen == nullptr) {
      Close();
      return false;
    }
    // The screen's own 32-bit layout makes the copy to it a plain copy.
    canvasFormat_ = screen->format->BytesPerPixel == 4 && screen->format->Amask == 0
                        ? screen->format->format
                        : Uint32{SDL_PIXELFORMAT_RGB888};
    vsyncOn_ = false;
  }
  if (show) {
    SDL_ShowWindow(window_);
    frameChecksLeft_ = fullScreen_ ? 0 : kFrameChecks;
    if (!fullScreen_) FitFrameToScreen();
  }
  return true;
}

bool SdlPresenter::OpenGpu(const DisplayPreferences& preferences) {
  Uint32 flags =
      SDL_RENDERER_ACCELERATED | (preferences.vsync ? Uint32{SDL_RENDERER_PRESENTVSYNC} : 0u);
  renderer_ = SDL_CreateRenderer(window_, -1, flags);
  if (renderer_ == nullptr) {
    reason_ = std::string("no GPU renderer: ") + SDL_GetError();
    return false;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0 || (info.flags & SDL_RENDERER_ACCELERATED) == 0) {
    reason_ = "the renderer SDL offers is not accelerated";
    CloseGpu();
    return false;
  }
  glRenderer_ = ReadGlRenderer(info);
  if (preferences.present == PresentChoice::Automatic && DrawsOnCpu(glRenderer_)) {
    reason_ = "the GL renderer is " + glRenderer_ + ", which draws on the CPU";
    CloseGpu();
    return false;
  }
  // The canvas's own layout, so that the upload is a plain copy.
  canvasFormat_ = SDL_PIXELFORMAT_ARGB8888;
  for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
    if (info.texture_formats[i] == SDL_PIXELFORMAT_RGB888) canvasFormat_ = SDL_PIXELFORMAT_RGB888;
  }
  texture_ = SDL_CreateTexture(renderer_, canvasFormat_, SDL_TEXTUREACCESS_STREAMING, kPictureWidth,
                               kPictureHeight);
  if (texture_ == nullptr) {
    reason_ = std::string("no texture for the canvas: ") + SDL_GetError();
    CloseGpu();
    return false;
  }
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  textureScaleMode_ = -1;
  vsyncOn_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  if (preferences.present == PresentChoice::Gpu) {
    reason_ = "chosen by the player";
  } else {
    reason_ = glRenderer_.empty() ? std::string("an accelerated renderer")
                                  : "the GL renderer is " + glRenderer_;
  }
  return true;
}

void SdlPresenter::CloseGpu() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
  vsyncOn_ = false;
}

void SdlPresenter::Close() {
  CloseGpu();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  path_ = Path::Software;
}

void SdlPresenter::FitFrameToScreen() {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return;
  if (top + left + bottom + right == 0) return;  // no frame yet (or none at all)
  fitted_ = true;
  if (!automaticScale_) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  int scale = LargestWindowScale(usable_.w, usable_.h, left + right, top + bottom);
  // Only the size chosen at start shrinks; a size the player made stays.
  if (width % kPictureWidth != 0 || width / kPictureWidth <= scale) return;
  SDL_SetWindowSize(window_, kPictureWidth * scale, kPictureHeight * scale);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display_),
                        SDL_WINDOWPOS_CENTERED_DISPLAY(display_));
}

void SdlPresenter::AfterEvents() {
  // A window manager tells the size of its frame a little after the window shows.
  if (!fitted_ && !fullScreen_ && frameChecksLeft_ > 0) {
    --frameChecksLeft_;
    FitFrameToScreen();
  }
}

void SdlPresenter::Show(SDL_Surface* canvas, bool fresh) {
  if (window_ == nullptr || canvas == nullptr) return;
  if (path_ == Path::Gpu) {
    ShowGpu(canvas, fresh);
  } else {
    ShowSoftware(canvas);
  }
}

void SdlPresenter::ShowSoftware(SDL_Surface* canvas) {
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  if (screen == nullptr) return;
  ScreenRect picture = Letterbox(screen->w, screen->h);
  FillBars(screen, picture);
  SDL_Rect place = ToSdl(picture);
  int whole = WholeMultiple(picture);
  bool sameLayout = screen->format->format == canvas->format->format;
  if (whole == 1) {
    SDL_BlitSurface(canvas, nullptr, screen, &place);
  } else if (DrawsSharp(picture, scaling_)) {
    if (whole > 1 && sameLayout && SDL_LockSurface(screen) == 0) {
      ScaleWhole(canvas, screen, picture, whole);
      SDL_UnlockSurface(screen);
    } else {
      SDL_BlitScaled(canvas, nullptr, screen, &place);
    }
  } else if (!sameLayout || SDL_SoftStretchLinear(canvas, nullptr, screen, &place) != 0) {
    SDL_BlitScaled(canvas, nullptr, screen, &place);
  }
  SDL_UpdateWindowSurface(window_);
}

void SdlPresenter::ShowGpu(SDL_Surface* canvas, bool fresh) {
  if (fresh) SDL_UpdateTexture(texture_, nullptr, canvas->pixels, canvas->pitch);
  // The drawable's own pixels: on a scaled desktop they outnumber the window's points.
  int width = kPictureWidth, height = kPictureHeight;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  ScreenRect picture = Letterbox(width, height);
  int scaleMode = DrawsSharp(picture, scaling_) ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
  if (scaleMode != textureScaleMode_) {
    SDL_SetTextureScaleMode(texture_, static_cast<SDL_ScaleMode>(scaleMode));
    textureScaleMode_ = scaleMode;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Rect place = ToSdl(picture);
  SDL_RenderCopy(renderer_, texture_, nullptr, &place);
  SDL_RenderPresent(renderer_);
}

void SdlPresenter::SetFullScreen(bool fullScreen) {
  fullScreen_ = fullScreen;
  if (window_ == nullptr) return;
  ApplyFullScreen();
  // A game started full screen meets its window frame only now.
  if (!fullScreen && !fitted_) frameChecksLeft_ = kFrameChecks;
}

void SdlPresenter::ApplyFullScreen() {
  if (managed_) {
    SDL_SetWindowFullscreen(window_, fullScreen_ ? Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP} : 0u);
    return;
  }
  if (fullScreen_ == coveringDisplay_) return;
  if (fullScreen_) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(display_, &bounds) != 0) return;
    SDL_GetWindowPosition(window_, &windowedPlace_.x, &windowedPlace_.y);
    SDL_GetWindowSize(window_, &windowedPlace_.w, &windowedPlace_.h);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
  } else {
    SDL_SetWindowSize(window_, windowedPlace_.w, windowedPlace_.h);
    SDL_SetWindowPosition(window_, windowedPlace_.x, windowedPlace_.y);
  }
  coveringDisplay_ = fullScreen_;
}

void SdlPresenter::SetTitle(const char* utf8Title) {
  if (window_ != nullptr) SDL_SetWindowTitle(window_, utf8Title);
}

void SdlPresenter::Apply(const DisplayPreferences& preferences) {
  scaling_ = preferences.scaling;
  textureScaleMode_ = -1;
  automaticScale_ = preferences.windowScale == 0;
  if (window_ == nullptr || fullScreen_) return;
  int largest = LargestScale();
  int scale = automaticScale_ ? largest : std::min(preferences.windowScale, largest);
  SDL_SetWindowSize(window_, kPictureWidth * scale, kPictureHeight * scale);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display_),
                        SDL_WINDOWPOS_CENTERED_DISPLAY(display_));
}

int SdlPresenter::LargestScale() const {
  if (window_ == nullptr) return 0;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) {
    top = left = bottom = right = 0;
  }
  return LargestWindowScale(usable_.w, usable_.h, left + right, top + bottom);
}

void SdlPresenter::SetVsync(bool on) {
  if (renderer_ == nullptr || on == vsyncOn_) return;
  if (SDL_RenderSetVSync(renderer_, on ? 1 : 0) == 0) vsyncOn_ = on;
}

const char* SdlPresenter::RendererName() const {
  SDL_RendererInfo info;
  if (renderer_ == nullptr || SDL_GetRendererInfo(renderer_, &info) != 0) return "software";
  return info.name;
}

void SdlPresenter::Describe(std::FILE* out) const {
  const char* driver = SDL_GetCurrentVideoDriver();
  std::fprintf(out, "video driver: %s\n", driver != nullptr ? driver : "none");
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(display_, &mode) == 0) {
    std::fprintf(out, "display mode: %dx%d, %d bits a pixel\n", mode.w, mode.h,
                 SDL_BITSPERPIXEL(mode.format));
    if (mode.refresh_rate > 0) {
      std::fprintf(out, "refresh rate: %d Hz\n", mode.refresh_rate);
    } else {
      std::fprintf(out, "refresh rate: not reported by the display\n");
    }
  } else {
    std::fprintf(out, "display mode: unknown (%s)\n", SDL_GetError());
  }
  std::fprintf(out, "usable area: %dx%d at %d,%d\n", usable_.w, usable_.h, usable_.x, usable_.y);
  if (window_ != nullptr) {
    int width = 0, height = 0, pixelsWide = 0, pixelsHigh = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (renderer_ != nullptr) {
      SDL_GetRendererOutputSize(renderer_, &pixelsWide, &pixelsHigh);
    } else {
      SDL_GetWindowSizeInPixels(window_, &pixelsWide, &pixelsHigh);
    }
    int whole = width % kPictureWidth == 0 ? width / kPictureWidth : 0;
    std::fprintf(out, "window: %dx%d", width, height);
    if (whole > 0 && height == kPictureHeight * whole) std::fprintf(out, " (%d x 640x480)", whole);
    std::fprintf(out, ", drawable %dx%d, %s\n", pixelsWide, pixelsHigh,
                 fullScreen_ ? "full screen" : "windowed");
  }
  if (path_ == Path::Gpu) {
    std::fprintf(out, "present: gpu (%s)\n", reason_.c_str());
    std::fprintf(out, "renderer: %s, a streaming texture, vsync %s\n", RendererName(),
                 vsyncOn_ ? "on" : "off");
  } else {
    std::fprintf(out, "present: software (%s)\n", reason_.c_str());
    std::fprintf(out, "renderer: the window's own pixels, copied by the CPU, no vsync\n");
  }
  if (!glRenderer_.empty()) std::fprintf(out, "GL renderer: %s\n", glRenderer_.c_str());
  switch (scaling_) {
    case ScalingChoice::Sharp:
      std::fprintf(out, "scaling: sharp at every size (chosen)\n");
      break;
    case ScalingChoice::Smooth:
      std::fprintf(out, "scaling: smooth at every size (chosen)\n");
      break;
    case ScalingChoice::Automatic:
      std::fprintf(out, "scaling: sharp at whole multiples of 640x480, smooth otherwise\n");
      break;
  }
}
