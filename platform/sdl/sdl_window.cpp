// The window, the canvas every draw goes into, frames and their pacing.
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/new_file.h"
#include "platform/platform_error.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_backend_internal.h"

namespace {
// The largest 4:3 rectangle centred in the window: the picture keeps its shape.
SDL_Rect Letterbox(int width, int height) {
  SDL_Rect rect{0, 0, width, height};
  if (width * 3 > height * 4) {
    rect.w = height * 4 / 3;
    rect.x = (width - rect.w) / 2;
  } else {
    rect.h = width * 3 / 4;
    rect.y = (height - rect.h) / 2;
  }
  return rect;
}
}  // namespace

std::unique_ptr<PlatformBackend> MakeSdlBackend() { return std::make_unique<SdlBackend>(); }

SdlBackend::SdlBackend()
    : images_(kMaxImages), fonts_(kMaxFonts), sounds_(kMaxSounds), bitmapBytes_(kMaxBitmapBytes) {
  startNs_ = clock_.NowNs();
  textures_.reserve(kMaxImages);
  textCache_.reserve(kMaxCachedTexts);
  spriteVertices_.reserve(4 * kMaxImages);
  spriteIndices_.reserve(6 * kMaxImages);
}

SdlBackend::~SdlBackend() { CloseEverything(); }

int SdlBackend::Startup() {
  if (started_) return 0;
  if (!OpenVideo()) return -1;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_EVENTS) != 0) {
    SetPlatformError("SDL cannot start: %s", SDL_GetError());
    CloseEverything();
    return -1;
  }
  Uint32 windowFlags =
      SDL_WINDOW_RESIZABLE | (windowed_ ? 0u : Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP});
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kCanvasWidth, kCanvasHeight, windowFlags);
  if (window_ == nullptr) {
    SetPlatformError("the window cannot be opened (video driver %s): %s",
                     SDL_GetCurrentVideoDriver(), SDL_GetError());
    CloseEverything();
    return -1;
  }
  ApplyWindowIcon();

  SDL_DisplayMode mode;
  int displayHz = 0;
  if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0) {
    displayHz = mode.refresh_rate;
  }
  // Vsync is worth asking for only where the display claims 60 Hz; the pacer checks the claim.
  Uint32 vsync = displayHz >= 59 && displayHz <= 61 ? Uint32{SDL_RENDERER_PRESENTVSYNC} : 0u;
  const char* chosenDriver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  bool wantsRendererCanvas = chosenDriver != nullptr && chosenDriver[0] != '\0' &&
                             SDL_strcasecmp(chosenDriver, "software") != 0;
  if (wantsRendererCanvas ? !OpenRendererCanvas(vsync) : !OpenSoftwareCanvas()) {
    SetPlatformError("nothing can be drawn in the window (%s renderer): %s",
                     wantsRendererCanvas ? chosenDriver : "software", SDL_GetError());
    CloseEverything();
    return -1;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  started_ = true;
  closed_ = false;

  // A few black frames measure what the display's vsync really does before the game runs.
  SDL_RendererInfo info;
  vsyncOn_ = canvasPixels_ == nullptr && SDL_GetRendererInfo(renderer_, &info) == 0 &&
             (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  pacer_.Start(displayHz, vsyncOn_);
  while (pacer_.Calibrating()) {
    SDL_PumpEvents();
    pacer_.BeforePresent();
    ShowCanvas();
    pacer_.AfterPresent();
  }
  if (vsyncOn_ && !pacer_.WantsVsync()) {
    SDL_RenderSetVSync(renderer_, 0);
    vsyncOn_ = false;
  }

  TTF_Init();
  OpenAudio();
  for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenPad(i);
  // The loading screen is drawn before the game picks the back buffer, and must show at once.
  frontTarget_ = true;
  return 0;
}

bool SdlBackend::OpenSoftwareCanvas() {
  // The window's surface must be plain memory shown by the windowing system, not a texture
  // of a GL renderer made behind our back.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  if (screen == nullptr) return false;
  // The screen's own 32-bit layout makes the copy to it a plain copy, or a linear stretch.
  Uint32 format = screen->format->BytesPerPixel == 4 && screen->format->Amask == 0
                      ? screen->format->format
                      : Uint32{SDL_PIXELFORMAT_RGB888};
  canvasPixels_ = SDL_CreateRGBSurfaceWithFormat(0, kCanvasWidth, kCanvasHeight, 32, format);
  if (canvasPixels_ == nullptr) return false;
  SDL_SetSurfaceBlendMode(canvasPixels_, SDL_BLENDMODE_NONE);
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  renderer_ = SDL_CreateSoftwareRenderer(canvasPixels_);
  return renderer_ != nullptr;
}

bool SdlBackend::OpenRendererCanvas(Uint32 vsync) {
  // Naming a driver switches SDL's draw batching off unless asked for; thousands of sprites
  // a frame need it.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE | vsync);
  SDL_RendererInfo info;
  if (renderer_ == nullptr || SDL_GetRendererInfo(renderer_, &info) != 0 ||
      (info.flags & SDL_RENDERER_TARGETTEXTURE) == 0) {
    return false;
  }
  canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                              kCanvasWidth, kCanvasHeight);
  if (canvas_ == nullptr || SDL_SetRenderTarget(renderer_, canvas_) != 0) return false;
  SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(canvas_, SDL_ScaleModeLinear);
  return true;
}

void SdlBackend::Shutdown() { CloseEverything(); }

void SdlBackend::CloseEverything() {
  ReleaseAllImages();
  ReleaseAllFonts();
  CloseAudio();
  CloseAllPads();
  if (canvas_ != nullptr) SDL_DestroyTexture(canvas_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (canvasPixels_ != nullptr) SDL_FreeSurface(canvasPixels_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  canvas_ = nullptr;
  canvasPixels_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (TTF_WasInit() != 0) TTF_Quit();
  if (SDL_WasInit(0) != 0) SDL_Quit();
  started_ = false;
}

int SdlBackend::ProcessMessage() {
  if (!started_) return -1;
  keysTapped_.fill(false);
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_KEYDOWN:
        // A held key's repeats are no taps: they would hold it one pass past its release.
        if (event.key.repeat == 0 && event.key.keysym.scancode < SDL_NUM_SCANCODES) {
          keysTapped_[event.key.keysym.scancode] = true;
        }
        break;
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
        break;
      case SDL_JOYDEVICEADDED:
        OpenPad(event.jdevice.which);
        break;
      case SDL_JOYDEVICEREMOVED:
        ClosePad(event.jdevice.which);
        break;
      default:
        break;
    }
  }
  return closed_ ? -1 : 0;
}

void SdlBackend::SetWindowTitle(const char* shiftJisTitle) {
  title_ = shiftJis_.ToUtf8(shiftJisTitle);
  if (window_ != nullptr) SDL_SetWindowTitle(window_, title_.c_str());
}

void SdlBackend::SetWindowIcon(const char* path) {
  iconPath_ = path != nullptr ? path : "";
  if (window_ != nullptr) ApplyWindowIcon();
}

// A picture that cannot be read leaves the window without an icon, as before.
void SdlBackend::ApplyWindowIcon() {
  if (iconPath_.empty()) return;
  std::vector<uint8_t> bytes;
  if (!ReadWholeAssetFile(iconPath_.c_str(), bytes) || bytes.empty()) return;
  SDL_Surface* icon =
      IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

void SdlBackend::ChangeWindowMode(int windowed) {
  windowed_ = windowed != 0;
  if (window_ != nullptr) {
    SDL_SetWindowFullscreen(window_, windowed_ ? 0u : Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP});
  }
}

// The canvas is always 640 x 480 and the pacer always aims at 60 Hz; colour depth is the
// renderer's.
void SdlBackend::SetScreenMode(int, int, int, int) {}

void SdlBackend::ShowCanvas() {
  FlushSprites();
  if (canvasPixels_ != nullptr) {
    SDL_RenderFlush(renderer_);
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (screen == nullptr) return;
    SDL_Rect picture = Letterbox(screen->w, screen->h);
    if (picture.w == kCanvasWidth && picture.h == kCanvasHeight) {
      if (screen->w != picture.w || screen->h != picture.h) SDL_FillRect(screen, nullptr, 0);
      SDL_BlitSurface(canvasPixels_, nullptr, screen, &picture);
    } else {
      SDL_FillRect(screen, nullptr, 0);
      if (screen->format->format != canvasPixels_->format->format ||
          SDL_SoftStretchLinear(canvasPixels_, nullptr, screen, &picture) != 0) {
        SDL_BlitScaled(canvasPixels_, nullptr, screen, &picture);
      }
    }
    SDL_UpdateWindowSurface(window_);
    return;
  }
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  int width = kCanvasWidth, height = kCanvasHeight;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SDL_Rect picture = Letterbox(width, height);
  SDL_RenderCopy(renderer_, canvas_, nullptr, &picture);
  SDL_RenderPresent(renderer_);
  SDL_SetRenderTarget(renderer_, canvas_);
}

void SdlBackend::AfterDraw() {
  if (frontTarget_) ShowCanvas();
}

void SdlBackend::PresentFrame() {
  if (!started_) return;
  if (paced_) pacer_.BeforePresent();
  ShowCanvas();
  if (paced_) pacer_.AfterPresent();
  if (vsyncOn_ && !pacer_.WantsVsync()) {
    SDL_RenderSetVSync(renderer_, 0);
    vsyncOn_ = false;
  }
}

void SdlBackend::SetDrawTarget(int target) { frontTarget_ = target == kDrawTargetFront; }

int SdlBackend::GetTickMs() { return static_cast<int>((clock_.NowNs() - startNs_) / 1'000'000); }

const char* SdlBackend::RendererName() const {
  SDL_RendererInfo info;
  if (renderer_ == nullptr || SDL_GetRendererInfo(renderer_, &info) != 0) return "none";
  return info.name;
}

int SdlBackend::SaveScreenBitmap(int x1, int y1, int x2, int y2, const char* path) {
  if (!started_ || path == nullptr) return EINVAL;
  int left = std::clamp(std::min(x1, x2), 0, kCanvasWidth);
  int top = std::clamp(std::min(y1, y2), 0, kCanvasHeight);
  int right = std::clamp(std::max(x1, x2), 0, kCanvasWidth);
  int bottom = std::clamp(std::max(y1, y2), 0, kCanvasHeight);
  if (right <= left || bottom <= top) return EINVAL;
  SDL_Surface* shot =
      SDL_CreateRGBSurfaceWithFormat(0, right - left, bottom - top, 24, SDL_PIXELFORMAT_BGR24);
  if (shot == nullptr) return ENOMEM;
  FlushSprites();
  // The canvas still holds the frame just presented: nothing clears it. The picture is made
  // in memory first, so that the file is written in one go and only once it is whole.
  SDL_Rect area{left, top, right - left, bottom - top};
  int result = EIO;
  if (SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_BGR24, shot->pixels, shot->pitch) ==
      0) {
    SDL_RWops* memory = SDL_RWFromMem(bitmapBytes_.data(), static_cast<int>(bitmapBytes_.size()));
    if (memory != nullptr && SDL_SaveBMP_RW(shot, memory, 0) == 0) {
      Sint64 size = SDL_RWtell(memory);
      char hostPath[1024];
      ToHostPath(path, hostPath, sizeof hostPath);
      if (size > 0) result = WriteNewFile(hostPath, bitmapBytes_.data(), static_cast<size_t>(size));
    }
    if (memory != nullptr) SDL_RWclose(memory);
  }
  SDL_FreeSurface(shot);
  return result;
}
