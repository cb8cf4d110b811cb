#include "platform/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/platform_error.h"
#include "platform/system/files.h"
#include "platform/system/host_path.h"

// The page's side of the backend (platform/web/page/page.js).
EM_JS(void, PageShowCanvas, (const void* pixels, int width, int height, int pitch),
      { Module.kelvaroPage.showCanvas(pixels, width, height, pitch); });
EM_JS(void, PageSetTitle, (const char* utf8), { Module.kelvaroPage.setTitle(UTF8ToString(utf8)); });
EM_JS(void, PageSetControls, (const char* utf8),
      { Module.kelvaroPage.setControls(UTF8ToString(utf8)); });
EM_JS(void, PageSetScaling, (int scaling), { Module.kelvaroPage.setScaling(scaling); });
EM_JS(void, PageOfferDownload, (const char* path, const char* name),
      { Module.kelvaroPage.offerDownload(UTF8ToString(path), UTF8ToString(name)); });

namespace {
constexpr double kStickThreshold = 0.5;  // half way: a resting stick never counts

// The browser's standard gamepad layout, button by button, as the desktop's pad buttons: the
// south face button is the second button (focus, start, confirm) and Start the ninth (pause),
// as on the pads the game's buttons were laid out for. -1: a direction, read separately.
// The others take the desktop's numbers too, so a player's own bindings work on both.
constexpr std::array<int, 17> kStandardButtons = {
    1,  2,  0,  3,   // south, east, west, north
    4,  5,           // shoulders
    17, 18,          // triggers
    9,  8,           // back, start
    6,  7,           // stick presses
    -1, -1, -1, -1,  // the pad's cross: up, down, left, right
    10,              // the browser's own button
};
constexpr int kCrossUp = 12, kCrossDown = 13, kCrossLeft = 14, kCrossRight = 15;
constexpr int kMaxPadButtons = 27;  // buttons from bit 4 up, as far as an int holds them

int PadBits(const EmscriptenGamepadEvent& pad) {
  int bits = 0;
  if (pad.numAxes >= 2) {
    if (pad.axis[1] >= kStickThreshold) bits |= 1;
    if (pad.axis[0] <= -kStickThreshold) bits |= 2;
    if (pad.axis[0] >= kStickThreshold) bits |= 4;
    if (pad.axis[1] <= -kStickThreshold) bits |= 8;
  }
  bool standard = std::strcmp(pad.mapping, "standard") == 0;
  for (int k = 0; k < pad.numButtons && k < 64; ++k) {
    if (pad.digitalButton[k] == 0) continue;
    if (!standard) {
      if (k < kMaxPadButtons) bits |= 16 << k;
      continue;
    }
    if (k == kCrossDown) bits |= 1;
    if (k == kCrossLeft) bits |= 2;
    if (k == kCrossRight) bits |= 4;
    if (k == kCrossUp) bits |= 8;
    if (k < static_cast<int>(kStandardButtons.size()) && kStandardButtons[k] >= 0) {
      bits |= 16 << kStandardButtons[k];
    }
  }
  return bits;
}

// Each pass samples the pads once; the game asks for every pad once per button.
std::array<int, SdlPads::kMaxPads> gPadBits{};
bool gGamepadsAvailable = true;

void SamplePads() {
  gPadBits.fill(0);
  if (!gGamepadsAvailable) return;
  if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) {
    gGamepadsAvailable = false;  // no Gamepad API in this browser
    return;
  }
  // Connected pads take the numbers 1, 2, ... in the browser's order.
  size_t next = 0;
  int count = emscripten_get_num_gamepads();
  for (int i = 0; i < count && next < gPadBits.size(); ++i) {
    EmscriptenGamepadEvent pad{};
    if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected) {
      continue;
    }
    gPadBits[next++] = PadBits(pad);
  }
}
}  // namespace

int WebBackend::Startup() {
  if (started_) return 0;
  // The page's canvas is SDL's window, there only to give SDL the keyboard; the canvas in
  // memory is the desktop's own, drawn by the same code, and the page shows it (ShowCanvas).
  // Pads are the Gamepad API's.
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    SetPlatformError("SDL cannot start in the page: %s", SDL_GetError());
    return -1;
  }
  pageWindow_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                 kCanvasWidth, kCanvasHeight, 0);
  // The desktop's software path keeps the canvas in this layout too: the same pixels.
  if (pageWindow_ == nullptr || !OpenCanvas(SDL_PIXELFORMAT_RGB888)) {
    SetPlatformError("the page's canvas cannot be made: %s", SDL_GetError());
    Shutdown();
    return -1;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  started_ = true;
  closed_ = false;
  startMs_ = emscripten_get_now();
  TTF_Init();
  // The browser lets sound out only after the player's first key or click; until then the
  // mixer does not advance, so the title music starts from its beginning.
  OpenAudio();
  frontTarget_ = true;
  return 0;
}

void WebBackend::Shutdown() {
  if (pageWindow_ != nullptr) SDL_DestroyWindow(pageWindow_);
  pageWindow_ = nullptr;
  CloseEverything();
}

int WebBackend::ProcessMessage() {
  // The desktop's pump: keys tapped between two passes count as held for one. Closing the tab
  // ends everything at once, so nothing here asks to leave.
  int result = SdlBackend::ProcessMessage();
  SamplePads();
  return result;
}

void WebBackend::SetWindowTitle(const char* shiftJisTitle) {
  title_ = shiftJis_.ToUtf8(shiftJisTitle);
  PageSetTitle(title_.c_str());
}

// The page asked for full screen itself when the player chose it: browsers grant it only
// inside the click.
void WebBackend::ChangeWindowMode(int windowed) { windowed_ = windowed != 0; }

// The options screen's display choices: the page sizes the picture and the browser's animation
// frames pace it, so only the scaling means something here; the page applies it.
void WebBackend::SetDisplayPreferences(const DisplayPreferences& preferences) {
  preferences_.scaling = preferences.scaling;
  preferences_.windowScale = preferences.windowScale;
  preferences_.vsync = preferences.vsync;
  PageSetScaling(static_cast<int>(preferences.scaling));
}

// The page sizes the picture to the browser's window, the browser's animation frames pace it,
// and the page asks its own start question: of the window's choices only the scaling remains.
bool WebBackend::Offers(WindowChoice) { return false; }

bool WebBackend::AskYesNo(const char*, const char*) { return fullScreenAnswer_; }

void WebBackend::ShowControlsLine(const char* shiftJisText) {
  PageSetControls(shiftJis_.ToUtf8(shiftJisText).c_str());
}

void WebBackend::ShowCanvas(bool) {
  FinishCanvas();
  PageShowCanvas(canvasPixels_->pixels, canvasPixels_->w, canvasPixels_->h, canvasPixels_->pitch);
}

void WebBackend::PresentFrame() {
  if (!started_) return;
  ShowCanvas();
  pausePending_ = false;
}

int WebBackend::GetTickMs() { return static_cast<int>(emscripten_get_now() - startMs_); }

int WebBackend::IsKeyDown(int scanCode) {
  if (scanCode == kKeyEscape && pausePending_) return 1;
  return SdlBackend::IsKeyDown(scanCode);
}

int WebBackend::ReadPadState(int pad) {
  if (pad < 1 || pad > SdlPads::kMaxPads) return 0;
  return gPadBits[static_cast<size_t>(pad - 1)];
}

int WebBackend::SaveScreenBitmap(int x1, int y1, int x2, int y2, const char* hostPath) {
  int result = SdlBackend::SaveScreenBitmap(x1, y1, x2, y2, hostPath);
  if (result == 0) {
    const char* name = std::strrchr(hostPath, '/');
    PageOfferDownload(hostPath, name != nullptr ? name + 1 : hostPath);
  }
  return result;
}

SoundHandle WebBackend::LoadSound(const char* path, int buffers, int loadMode) {
  // The page carries the music as Ogg Vorbis, a tenth of the WAV's size, beside the WAV's name.
  if (loadMode == kSoundLoadStream && path != nullptr) {
    std::string name = path;
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && name.compare(dot, std::string::npos, ".wav") == 0) {
      std::string ogg = name.substr(0, dot) + ".ogg";
      char hostPath[kHostPathCapacity];
      if (ToHostPath(ogg.c_str(), hostPath, sizeof hostPath) && access(hostPath, R_OK) == 0) {
        return SdlBackend::LoadSound(ogg.c_str(), buffers, loadMode);
      }
    }
  }
  return SdlBackend::LoadSound(path, buffers, loadMode);
}
