#include "platform/sdl/sdl_x11.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace {
// Xlib's own handler ends the program on any error, and asking about a window that may be gone
// is one. While a trap is set, errors of its display's requests are only noted; other
// displays' still reach the handler that was there before. One trap at a time.
std::mutex gTrapMutex;
std::atomic<Display*> gTrapped{nullptr};
std::atomic<XErrorHandler> gOuterHandler{nullptr};
std::atomic<bool> gCaught{false};

int NoteError(Display* display, XErrorEvent* error) {
  if (display == gTrapped.load()) {
    gCaught = true;
    return 0;
  }
  XErrorHandler outer = gOuterHandler.load();
  return outer != nullptr ? outer(display, error) : 0;
}

class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display) : lock_(gTrapMutex), display_(display) {
    // Errors of earlier requests are not this trap's.
    XSync(display_, False);
    gCaught = false;
    gTrapped = display_;
    gOuterHandler = XSetErrorHandler(NoteError);
  }
  ~ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(gOuterHandler.load());
    gTrapped = nullptr;
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Whether a request made since the trap was set failed.
  bool Caught() {
    XSync(display_, False);
    return gCaught.load();
  }

 private:
  std::lock_guard<std::mutex> lock_;
  Display* display_;
};

// The window that `window`'s property `check` names; None if it names none.
Window NamedWindow(Display* display, Window window, Atom check) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* value = nullptr;
  int status = XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format,
                                  &count, &left, &value);
  Window named = None;
  // A 32-bit property comes as an array of longs.
  if (status == Success && type == XA_WINDOW && format == 32 && count == 1 && value != nullptr) {
    std::memcpy(&named, value, sizeof named);
  }
  if (value != nullptr) XFree(value);
  return named;
}
}  // namespace

bool X11WindowManagerRuns(Display* display) {
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  ErrorTrap trap(display);
  Window named = NamedWindow(display, DefaultRootWindow(display), check);
  bool runs = named != None && NamedWindow(display, named, check) == named;
  return runs && !trap.Caught();
}
#endif
