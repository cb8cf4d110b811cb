// The platform in a web page: the desktop's SDL backend built for WebAssembly, drawing into the
// same canvas in memory with the same code, with what a page does differently: the HTML canvas
// shown by the page, frames paced by the browser's animation frames (see app/web_main.cpp),
// gamepads through the browser's Gamepad API, the full-screen question answered on the page,
// screenshots offered as downloads, and the music as Ogg Vorbis.
#pragma once

#include "platform/sdl/sdl_backend_internal.h"

class WebBackend : public SdlBackend {
 public:
  // `fullScreenAnswer` is what the player chose on the page before the game started.
  explicit WebBackend(bool fullScreenAnswer) : fullScreenAnswer_(fullScreenAnswer) {}

  int Startup() override;
  void Shutdown() override;
  int ProcessMessage() override;
  void SetWindowTitle(const char* shiftJisTitle) override;
  void ChangeWindowMode(int windowed) override;
  void SetDisplayPreferences(const DisplayPreferences& preferences) override;
  int LargestWindowScaleOnScreen() override { return 0; }
  bool Offers(WindowChoice choice) override;
  void PresentFrame() override;
  int GetTickMs() override;
  int IsKeyDown(int scanCode) override;
  int ReadPadState(int pad) override;
  int SaveScreenBitmap(int x1, int y1, int x2, int y2, const char* hostPath) override;
  SoundHandle LoadSound(const char* path, int buffers, int loadMode) override;
  bool AskYesNo(const char* caption, const char* shiftJisText) override;
  void ShowControlsLine(const char* shiftJisText) override;

  // The pause key reads as held on the next poll only: what a player would press on leaving
  // the page, done for them when the page loses the focus.
  void PressPauseOnce() { pausePending_ = true; }
  // Shows what was drawn since the last present (the page's title frame when a replay ends).
  void ShowCanvasNow() { ShowCanvas(); }

 private:
  // The canvas to the page, which scales it; the page's animation frames do the pacing.
  void ShowCanvas(bool fresh = true) override;

  SDL_Window* pageWindow_ = nullptr;
  bool fullScreenAnswer_ = false;
  bool pausePending_ = false;
  double startMs_ = 0;
};
