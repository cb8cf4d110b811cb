// The game's window and how the 640 x 480 canvas in memory reaches it: uploaded to a texture
// of a GPU renderer that waits for the display's retrace (no tearing), or, where the machine
// has no GPU, copied by the CPU into the window's own pixels. Also the window's size on the
// screen and the switch between window and full screen.
#pragma once

#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/display_preferences.h"
#include "platform/screen_fit.h"

class SdlPresenter {
 public:
  enum class Path { Software, Gpu };

  SdlPresenter() = default;
  ~SdlPresenter() { Close(); }
  SdlPresenter(const SdlPresenter&) = delete;
  SdlPresenter& operator=(const SdlPresenter&) = delete;

  // Opens the window at the largest whole multiple of 640 x 480 that fits the display and
  // chooses the path. SDL's video must be running. False if no window could be opened; the
  // reason is in SDL_GetError. `show` false keeps the window hidden (for a report only).
  bool Open(const DisplayPreferences& preferences, const char* title, bool fullScreen, bool show);
  void Close();

  // The pixel layout a canvas must have for the chosen path to copy it without conversion.
  Uint32 CanvasFormat() const { return canvasFormat_; }
  // Shows the canvas letterboxed in the window. `fresh` false shows the last uploaded frame
  // again (an update repeated on a faster display).
  void Show(SDL_Surface* canvas, bool fresh);

  // After each pump of the window's events.
  void AfterEvents();

  void SetFullScreen(bool fullScreen);
  bool FullScreen() const { return fullScreen_; }
  void SetTitle(const char* utf8Title);
  // Vsync of the GPU path; the software path has none.
  void SetVsync(bool on);
  // The player changed the scaling or the window's size while the game runs: the scaling
  // counts from the next frame, and a window (not full screen) takes the new size at once,
  // the largest that fits for 0. Vsync and the present path are left as they are.
  void Apply(const DisplayPreferences& preferences);
  // The largest whole multiple of 640 x 480 whose window, with its frame as far as it is known,
  // fits the usable area of the window's display; 0 with no window.
  int LargestScale() const;
  bool VsyncOn() const { return vsyncOn_; }

  Path path() const { return path_; }
  // Whether a window manager looks after the window (with none, full screen is the window moved
  // over the whole display).
  bool WindowManaged() const { return managed_; }
  SDL_Window* window() const { return window_; }
  const char* RendererName() const;
  // Why the path was chosen, e.g. "the GL renderer is llvmpipe, which runs on the CPU".
  const std::string& Reason() const { return reason_; }
  // What a player asks about when the picture is wrong: the video driver, the renderer, the
  // display mode and refresh rate, the window and the path.
  void Describe(std::FILE* out) const;

  // For tests: behave as if the machine had a GPU device, so that the automatic choice
  // tries the GPU renderer and judges it by its GL renderer string.
  void AssumeGpuDevice() { assumeGpuDevice_ = true; }

 private:
  // The automatic choice's first question, answered without loading a GL driver: a machine
  // with no GPU device node can only rasterise on the CPU.
  bool HasGpuDevice() const;
  // Tries the GPU renderer; false (with `reason_` saying why) if it cannot or should not be
  // used.
  bool OpenGpu(const DisplayPreferences& preferences);
  void CloseGpu();
  // Shrinks a window whose frame, now known, does not fit the usable area.
  void FitFrameToScreen();
  // Passes (about two seconds) in which a window manager's frame is looked for.
  static constexpr int kFrameChecks = 120;
  void ShowSoftware(SDL_Surface* canvas);
  void ShowGpu(SDL_Surface* canvas, bool fresh);
  // Full screen as `fullScreen_` says: the window manager's desktop full screen, or, where no
  // window manager runs, the window moved over the whole display and back to its place.
  void ApplyFullScreen();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;  // GPU path only
  SDL_Texture* texture_ = nullptr;    // GPU path: the canvas, uploaded once a frame
  Path path_ = Path::Software;
  Uint32 canvasFormat_ = SDL_PIXELFORMAT_RGB888;
  ScalingChoice scaling_ = ScalingChoice::Automatic;
  int textureScaleMode_ = -1;
  bool fullScreen_ = false;
  bool managed_ = true;           // a window manager looks after the window
  bool coveringDisplay_ = false;  // with none: the window covers the display
  SDL_Rect windowedPlace_{};      // with none: where the window goes back to
  bool vsyncOn_ = false;
  bool fitted_ = false;         // the window's size has been checked against its frame
  bool automaticScale_ = true;  // the window's multiple is the one that fits
  bool assumeGpuDevice_ = false;
  int frameChecksLeft_ = 0;
  int display_ = 0;
  SDL_Rect usable_{0, 0, kPictureWidth, kPictureHeight};
  std::string reason_;
  std::string glRenderer_;
};
