#include "platform/sdl/sdl_x11.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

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

X11KeyboardToWindow::X11KeyboardToWindow(std::string utf8Title) : title_(std::move(utf8Title)) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  // A connection of its own: SDL's belongs to the thread that waits for the box.
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) return;
  if (X11WindowManagerRuns(display_) || pipe(wake_) != 0) {
    XCloseDisplay(display_);
    display_ = nullptr;
    return;
  }
  // Asked for before the window can exist, so that its showing is never missed.
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  XFlush(display_);
  thread_ = std::thread([this] { Watch(); });
}

X11KeyboardToWindow::~X11KeyboardToWindow() {
  if (thread_.joinable()) {
    // One byte in an empty pipe is always written.
    const char wake = 1;
    [[maybe_unused]] ssize_t written = write(wake_[1], &wake, 1);
    thread_.join();
  }
  for (int end : wake_) {
    if (end >= 0) close(end);
  }
  if (display_ != nullptr) XCloseDisplay(display_);
}

bool X11KeyboardToWindow::IsTheWindow(unsigned long window) {
  Atom name = XInternAtom(display_, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  ErrorTrap trap(display_);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* value = nullptr;
  int status = XGetWindowProperty(display_, window, name, 0, 1024, False, utf8, &type, &format,
                                  &count, &left, &value);
  bool same = status == Success && type == utf8 && format == 8 && value != nullptr &&
              std::string(reinterpret_cast<const char*>(value), count) == title_;
  if (value != nullptr) XFree(value);
  return same && !trap.Caught();
}

void X11KeyboardToWindow::Watch() {
  Window root = DefaultRootWindow(display_);
  pollfd waits[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
  for (;;) {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != MapNotify || event.xmap.event != root || event.xmap.override_redirect) {
        continue;
      }
      Window window = event.xmap.window;
      if (!IsTheWindow(window)) continue;
      // The window may already be gone (answered, or its program ended): nothing to do then.
      ErrorTrap trap(display_);
      XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
      return;
    }
    if (poll(waits, 2, -1) < 0 && errno != EINTR) return;
    if (waits[1].revents != 0) return;
  }
}
#endif
