// The window, the canvas every draw goes into, frames and their pacing, the message box.
#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_backend_internal.h"

std::unique_ptr<PlatformBackend> MakeSdlBackend(const DisplayPreferences& preferences) {
  return std::make_unique<SdlBackend>(preferences);
}

SdlBackend::SdlBackend(const DisplayPreferences& preferences)
    : preferences_(preferences), images_(kMaxImages), fonts_(kMaxFonts), sounds_(kMaxSounds) {
  startNs_ = clock_.NowNs();
  textures_.reserve(kMaxImages);
  textCache_.reserve(kMaxCachedTexts);
}

SdlBackend::~SdlBackend() { CloseEverything(); }

int SdlBackend::Startup() {
  if (started_) return 0;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) return -1;
  if (!presenter_.Open(preferences_, title_.c_str(), !windowed_, true) || !OpenCanvas()) {
    CloseEverything();
    return -1;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  started_ = true;
  closed_ = false;

  // A few black frames measure what the display's vsync really does before the game runs.
  pacer_.Start(presenter_.VsyncOn());
  while (pacer_.Calibrating()) {
    SDL_PumpEvents();
    pacer_.BeforePresent();
    ShowCanvas();
    pacer_.AfterPresent();
  }
  presenter_.SetVsync(pacer_.WantsVsync());

  TTF_Init();
  OpenAudio();
  pads_.Open();
  // The loading screen is drawn before the game picks the back buffer, and must show at once.
  frontTarget_ = true;
  return 0;
}

bool SdlBackend::OpenCanvas() {
  canvasPixels_ =
      SDL_CreateRGBSurfaceWithFormat(0, kCanvasWidth, kCanvasHeight, 32, presenter_.CanvasFormat());
  if (canvasPixels_ == nullptr) return false;
  SDL_SetSurfaceBlendMode(canvasPixels_, SDL_BLENDMODE_NONE);
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  renderer_ = SDL_CreateSoftwareRenderer(canvasPixels_);
  return renderer_ != nullptr;
}

void SdlBackend::Shutdown() { CloseEverything(); }

void SdlBackend::CloseEverything() {
  ReleaseAllImages();
  ReleaseAllFonts();
  CloseAudio();
  pads_.Close();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (canvasPixels_ != nullptr) SDL_FreeSurface(canvasPixels_);
  canvasPixels_ = nullptr;
  renderer_ = nullptr;
  presenter_.Close();
  if (TTF_WasInit() != 0) TTF_Quit();
  if (SDL_WasInit(0) != 0) SDL_Quit();
  started_ = false;
}

int SdlBackend::ProcessMessage() {
  if (!started_) return -1;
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
        // Between two game frames: the game loses no update and notices nothing.
        if (IsFullScreenKey(event.key)) ChangeWindowMode(windowed_ ? 0 : 1);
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

void SdlBackend::ChangeWindowMode(int windowed) {
  windowed_ = windowed != 0;
  if (started_) presenter_.SetFullScreen(!windowed_);
}

// The canvas is always 640 x 480 and the pacer always aims at 60 Hz; colour depth is the
// renderer's.
void SdlBackend::SetScreenMode(int, int, int, int) {}

void SdlBackend::ShowCanvas(bool fresh) {
  SDL_RenderFlush(renderer_);
  presenter_.Show(canvasPixels_, fresh);
}

void SdlBackend::AfterDraw() {
  if (frontTarget_) ShowCanvas();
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

int SdlBackend::SaveScreenBitmap(int x1, int y1, int x2, int y2, const char* path) {
  if (!started_ || path == nullptr) return -1;
  int left = std::clamp(std::min(x1, x2), 0, kCanvasWidth);
  int top = std::clamp(std::min(y1, y2), 0, kCanvasHeight);
  int right = std::clamp(std::max(x1, x2), 0, kCanvasWidth);
  int bottom = std::clamp(std::max(y1, y2), 0, kCanvasHeight);
  if (right <= left || bottom <= top) return -1;
  SDL_Surface* shot =
      SDL_CreateRGBSurfaceWithFormat(0, right - left, bottom - top, 24, SDL_PIXELFORMAT_BGR24);
  if (shot == nullptr) return -1;
  SDL_RenderFlush(renderer_);
  // The canvas still holds the frame just presented: nothing clears it.
  SDL_Rect area{left, top, right - left, bottom - top};
  int result =
      SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_BGR24, shot->pixels, shot->pitch);
  if (result == 0) {
    char hostPath[1024];
    ToHostPath(path, hostPath, sizeof hostPath);
    result = SDL_SaveBMP(shot, hostPath);
  }
  SDL_FreeSurface(shot);
  return result == 0 ? 0 : -1;
}

bool SdlBackend::AskYesNo(const char* caption, const char* shiftJisText) {
  std::string title = shiftJis_.ToUtf8(caption);
  std::string text = shiftJis_.ToUtf8(shiftJisText);
  constexpr int kYes = 1, kNo = 0;
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kYes, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kNo, "No"},
  };
  const SDL_MessageBoxData box{
      SDL_MESSAGEBOX_WARNING, nullptr, title.c_str(), text.c_str(), 2, buttons, nullptr};
  int answer = kNo;
  // No box (no display at all) and a box closed without an answer both mean No.
  if (SDL_ShowMessageBox(&box, &answer) != 0) return false;
  return answer == kYes;
}
