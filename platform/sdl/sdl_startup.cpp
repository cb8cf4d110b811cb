// What comes before the window: the video driver, chosen so that the game never runs where
// nobody sees it, and the question asked in a box before the window opens.
#include <cstdio>

#include "platform/platform_error.h"
#include "platform/sdl/box_guard.h"
#include "platform/sdl/sdl_backend_internal.h"
#include "platform/sdl/sdl_x11.h"

namespace {
// Video drivers that open no window anyone can see. The game is played in its window, so it
// never runs on one of these; a recording is watched without a window with --headless.
bool ShowsNothing(const std::string& driver) {
  return SDL_strcasecmp(driver.c_str(), "offscreen") == 0 ||
         SDL_strcasecmp(driver.c_str(), "dummy") == 0 ||
         SDL_strcasecmp(driver.c_str(), "evdev") == 0;
}

std::string Variable(const char* name) {
  const char* value = SDL_getenv(name);
  return value == nullptr ? std::string(name) + " unset" : std::string(name) + "=\"" + value + "\"";
}

}  // namespace

bool SdlBackend::OpenVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  if (videoFailed_) {
    SetPlatformError("%s", videoError_.c_str());
    return false;
  }
  // SDL_VIDEODRIVER names the drivers to try, as SDL has it; without it every driver SDL has
  // is tried in SDL's order. Either way the ones that show nothing are passed over: SDL itself
  // would fall back to one without a word, and the game would run where nobody sees it.
  const char* named = SDL_getenv("SDL_VIDEODRIVER");
  bool userNamed = named != nullptr && named[0] != '\0';
  std::vector<std::string> drivers;
  if (userNamed) {
    std::string list = named;
    for (size_t start = 0; start <= list.size();) {
      size_t comma = std::min(list.find(',', start), list.size());
      if (comma > start) drivers.push_back(list.substr(start, comma - start));
      start = comma + 1;
    }
  } else {
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) drivers.emplace_back(SDL_GetVideoDriver(i));
  }
  std::string tried;
  for (const std::string& driver : drivers) {
    if (ShowsNothing(driver)) continue;
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    tried += (tried.empty() ? "" : ", ") + driver + " (" + SDL_GetError() + ")";
  }
  videoFailed_ = true;
  if (tried.empty()) {
    SetPlatformError(
        "SDL_VIDEODRIVER=\"%s\" names no video driver that shows a window, and the game is "
        "played in one: unset SDL_VIDEODRIVER or name x11 or wayland (a recording is watched "
        "without a window with --replay FILE --headless)",
        named);
  } else {
    std::string which = userNamed
                            ? "the drivers SDL_VIDEODRIVER=\"" + std::string(named) + "\" names: "
                            : std::string();
    SetPlatformError(
        "no window can be opened: tried %s%s, with %s and %s; start the game in a "
        "desktop session, or set DISPLAY to a running X server",
        which.c_str(), tried.c_str(), Variable("DISPLAY").c_str(),
        Variable("WAYLAND_DISPLAY").c_str());
  }
  videoError_ = LastPlatformError();
  return false;
}

void SdlBackend::WarmUp() {
  OpenVideo();
  PrepareFontMatching();
}

bool SdlBackend::AskYesNo(const char* caption, const char* shiftJisText) {
  // The video starts before the box: the program then holds its own display connection
  // throughout, and the display never sees its last client leave when the box closes (an X
  // server without -noreset resets then, dropping a connection being opened at that moment).
  // With no display there is no box; PlatformStartup then says why.
  if (!OpenVideo()) return false;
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
  int shown = 0;
  {
#if defined(SDL_VIDEO_DRIVER_X11)
    // On an X server with no window manager the box would hear keys only under the pointer.
    X11KeyboardToWindow keyboard(title);
#endif
    BoxGuard guard;
    shown = SDL_ShowMessageBox(&box, &answer);
  }
  // A box closed without an answer means No, and so does one that could not be shown.
  if (shown != 0) {
    std::fprintf(stderr,
                 "kelvaro: the full-screen question cannot be shown (%s); the game "
                 "starts in a window\n",
                 SDL_GetError());
    return false;
  }
  return answer == kYes;
}
