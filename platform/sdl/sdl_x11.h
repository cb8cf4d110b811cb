// What the game needs of an X server that SDL does not do: whether a window manager really
// runs, and the keyboard for a window when none does.
#pragma once

#include <SDL.h>

#include <string>
#include <thread>

#if defined(SDL_VIDEO_DRIVER_X11)
struct _XDisplay;

// Whether a window manager runs on the display: the root window's _NET_SUPPORTING_WM_CHECK
// names a window that names itself. A window manager that was killed leaves the root's
// property behind, naming a window gone with it; that counts as none.
bool X11WindowManagerRuns(_XDisplay* display);

// While it lives, gives the keyboard to the top-level window with this title as soon as it
// shows on the X display, if no window manager runs there to do it: with none, keys go to the
// window under the pointer. For the message box SDL shows from a process of its own.
class X11KeyboardToWindow {
 public:
  explicit X11KeyboardToWindow(std::string utf8Title);
  ~X11KeyboardToWindow();
  X11KeyboardToWindow(const X11KeyboardToWindow&) = delete;
  X11KeyboardToWindow& operator=(const X11KeyboardToWindow&) = delete;

 private:
  void Watch();
  bool IsTheWindow(unsigned long window);

  _XDisplay* display_ = nullptr;
  std::string title_;
  int wake_[2] = {-1, -1};  // a pipe: a byte ends the watch
  std::thread thread_;
};
#endif
