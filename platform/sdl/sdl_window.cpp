// The window, the canvas every draw goes into, frames and their pacing.
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform_error.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_backend_internal.h"
#include "platform/system/files.h"
#include "platform/system/new_file.h"

std::unique_ptr<PlatformBackend> MakeSdlBackend(const DisplayPreferences& preferences) {
  return std::make_unique<SdlBackend>(preferences);
}

SdlBackend::SdlBackend(const DisplayPreferences& preferences)
    : preferences_(preferences),
      images_(kMaxImages),
      fonts_(kMaxFonts),
      sounds_(kMaxSounds),
      bitmapBytes_(kMaxBitmapBytes) {
  startNs_ = clock_.NowNs();
  textures_.reserve(kMaxImages);
  textCache_.reserve(kMaxCachedTexts);
}

SdlBackend::~SdlBackend() { CloseEverything(); }

int SdlBackend::Startup() {
  if (started_) return 0;
  if (!OpenVideo()) return -1;
  // SDL reads the variable as its pad support starts, in the next line.
  SdlPads::DropOverlongMappingVariable();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    SetPlatformError("SDL cannot start: %s", SDL_GetError());
    CloseEverything();
    return -1;
  }
  if (!presenter_.Open(preferences_, title_.c_str(), !windowed_, true)) {
    SetPlatformError("the window cannot be opened (video driver %s): %s",
                     SDL_GetCurrentVideoDriver(), SDL_GetError());
    CloseEverything();
    return -1;
  }
  ApplyWindowIcon();
  if (!OpenCanvas(presenter_.CanvasFormat())) {
    SetPlatformError("nothing can be drawn in the window: %s", SDL_GetError());
    CloseEverything();
    return -1;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  started_ = true;
  closed_ = false;

  CalibratePacer();

  TTF_Init();
  OpenAudio();
  pads_.Open();
  // The loading screen is drawn before the game picks the back buffer, and must show at once.
  frontTarget_ = true;
  return 0;
}

// A few frames measure what the display's vsync really does before the game goes on.
void SdlBackend::CalibratePacer() {
  pacer_.Start(presenter_.VsyncOn());
  while (pacer_.Calibrating()) {
    SDL_PumpEvents();
    pacer_.BeforePresent();
    ShowCanvas();
    pacer_.AfterPresent();
  }
  presenter_.SetVsync(pacer_.WantsVsync());
}

bool SdlBackend::OpenCanvas(Uint32 format) {
  // The canvas lies beside the sheets, in memory the system backs with large pages.
  constexpr int kPitch = kCanvasWidth * 4;
  canvasMemory_ = TakePictureMemory(size_t{kPitch} * kCanvasHeight, 0);
  if (canvasMemory_.empty()) {
    canvasPixels_ = SDL_CreateRGBSurfaceWithFormat(0, kCanvasWidth, kCanvasHeight, 32, format);
  } else {
    std::memset(canvasMemory_.data(), 0, canvasMemory_.size());
    canvasPixels_ = SDL_CreateRGBSurfaceWithFormatFrom(canvasMemory_.data(), kCanvasWidth,
                                                       kCanvasHeight, 32, kPitch, format);
  }
  if (canvasPixels_ == nullptr) return false;
  SDL_SetSurfaceBlendMode(canvasPixels_, SDL_BLENDMODE_NONE);
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  renderer_ = SDL_CreateSoftwareRenderer(canvasPixels_);
  sprites_ = std::make_unique<SpriteBatch>(SpriteBatch::HelpersForThisMachine());
  return renderer_ != nullptr;
}

void SdlBackend::Shutdown() { CloseEverything(); }

void SdlBackend::CloseEverything() {
  if (sprites_ != nullptr) sprites_->Flush();
  ReleaseAllImages();
  ReleaseAllFonts();
  CloseAudio();
  pads_.Close();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  sprites_.reset();
  if (canvasPixels_ != nullptr) SDL_FreeSurface(canvasPixels_);
  canvasPixels_ = nullptr;
  canvasMemory_.reset();
  renderer_ = nullptr;
  presenter_.Close();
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
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
        break;
      case SDL_KEYDOWN:
        // A held key's repeats are no taps: they would hold it one pass past its release.
        if (event.key.repeat == 0 && event.key.keysym.scancode < SDL_NUM_SCANCODES) {
          keysTapped_[event.key.keysym.scancode] = true;
        }
        // Between two game frames: the game loses no update and notices nothing.
        if (!everyKeyToGame_ && IsFullScreenKey(event.key)) ChangeWindowMode(windowed_ ? 0 : 1);
        break;
      case SDL_JOYDEVICEADDED:
      case SDL_JOYDEVICEREMOVED:
        pads_.HandleEvent(event);
        break;
      default:
        break;
    }
  }
  presenter_.AfterEvents();
  return closed_ ? -1 : 0;
}

bool SdlBackend::IsFullScreenKey(const SDL_KeyboardEvent& key) {
  if (key.repeat != 0) return false;
  SDL_Scancode code = key.keysym.scancode;
  bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  return code == SDL_SCANCODE_F11 ||
         (alt && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER));
}

void SdlBackend::SetWindowTitle(const char* shiftJisTitle) {
  title_ = shiftJis_.ToUtf8(shiftJisTitle);
  presenter_.SetTitle(title_.c_str());
}

void SdlBackend::SetWindowIcon(const char* path) {
  iconPath_ = path != nullptr ? path : "";
  if (presenter_.window() != nullptr) ApplyWindowIcon();
}

// A picture that cannot be read leaves the window without an icon, as before.
void SdlBackend::ApplyWindowIcon() {
  if (iconPath_.empty()) return;
  std::vector<uint8_t> bytes;
  if (!ReadWholeAssetFile(iconPath_.c_str(), bytes) || bytes.empty()) return;
  SDL_Surface* icon =
      IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(presenter_.window(), icon);
  SDL_FreeSurface(icon);
}

void SdlBackend::ChangeWindowMode(int windowed) {
  windowed_ = windowed != 0;
  if (started_) presenter_.SetFullScreen(!windowed_);
}

// The canvas is always 640 x 480 and the pacer always aims at 60 Hz; colour depth is the
// renderer's.
void SdlBackend::SetScreenMode(int, int, int, int) {}

// The player's choices from the options screen, at once: scaling and the window's size by the
// presenter; a change of vsync measures the display again, as the start does. What the
// environment forces stays forced for the whole run (its warnings were said at start), and
// the present path is the one the window was made with.
void SdlBackend::SetDisplayPreferences(const DisplayPreferences& chosen) {
  std::string ignored;
  DisplayPreferences preferences = ApplyEnvironment(
      chosen, [](const char* name) -> const char* { return std::getenv(name); }, ignored);
  bool vsyncChanged = preferences.vsync != preferences_.vsync;
  preferences_.scaling = preferences.scaling;
  preferences_.windowScale = preferences.windowScale;
  preferences_.vsync = preferences.vsync;
  if (!started_) return;
  presenter_.Apply(preferences_);
  if (!vsyncChanged) return;
  presenter_.SetVsync(preferences_.vsync);
  CalibratePacer();
}

int SdlBackend::LargestWindowScaleOnScreen() { return started_ ? presenter_.LargestScale() : 0; }

void SdlBackend::FinishCanvas() {
  sprites_->Flush();
  SDL_RenderFlush(renderer_);
}

void SdlBackend::ShowCanvas(bool fresh) {
  FinishCanvas();
  presenter_.Show(canvasPixels_, fresh);
}

void SdlBackend::AfterDraw() {
  if (frontTarget_) ShowFrontDraw();
}

void SdlBackend::PresentFrame() {
  if (!started_) return;
  if (!paced_) {
    ShowCanvas();
    return;
  }
  // On a display retracing at a multiple of 60 Hz each update is shown that many times.
  for (int show = 0; show < pacer_.ShowsPerUpdate(); ++show) {
    pacer_.BeforePresent();
    ShowCanvas(show == 0);
    pacer_.AfterPresent();
  }
  presenter_.SetVsync(pacer_.WantsVsync());
}

void SdlBackend::SetPacing(bool paced) {
  paced_ = paced;
  presenter_.SetVsync(paced && pacer_.WantsVsync());
}

void SdlBackend::SetDrawTarget(int target) { frontTarget_ = target == kDrawTargetFront; }

int SdlBackend::GetTickMs() { return static_cast<int>((clock_.NowNs() - startNs_) / 1'000'000); }

int SdlBackend::SaveScreenBitmap(int x1, int y1, int x2, int y2, const char* hostPath) {
  if (!started_ || hostPath == nullptr) return EINVAL;
  int left = std::clamp(std::min(x1, x2), 0, kCanvasWidth);
  int top = std::clamp(std::min(y1, y2), 0, kCanvasHeight);
  int right = std::clamp(std::max(x1, x2), 0, kCanvasWidth);
  int bottom = std::clamp(std::max(y1, y2), 0, kCanvasHeight);
  if (right <= left || bottom <= top) return EINVAL;
  SDL_Surface* shot =
      SDL_CreateRGBSurfaceWithFormat(0, right - left, bottom - top, 24, SDL_PIXELFORMAT_BGR24);
  if (shot == nullptr) return ENOMEM;
  FinishCanvas();
  // The canvas still holds the frame just presented: nothing clears it. The picture is made
  // in memory first, so that the file is written in one go and only once it is whole.
  SDL_Rect area{left, top, right - left, bottom - top};
  int result = EIO;
  if (SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_BGR24, shot->pixels, shot->pitch) ==
      0) {
    SDL_RWops* memory = SDL_RWFromMem(bitmapBytes_.data(), static_cast<int>(bitmapBytes_.size()));
    if (memory != nullptr && SDL_SaveBMP_RW(shot, memory, 0) == 0) {
      Sint64 size = SDL_RWtell(memory);
      if (size > 0) result = WriteNewFile(hostPath, bitmapBytes_.data(), static_cast<size_t>(size));
    }
    if (memory != nullptr) SDL_RWclose(memory);
  }
  SDL_FreeSurface(shot);
  return result;
}
