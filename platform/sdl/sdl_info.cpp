// The report of what the game finds on this machine (kelvaro --info).
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_pads.h"
#include "platform/sdl/sdl_presenter.h"

int PrintSdlInfo(const DisplayPreferences& preferences, std::FILE* out) {
  SDL_version compiled, linked;
  SDL_VERSION(&compiled);
  SDL_GetVersion(&linked);
  std::fprintf(out, "SDL: %d.%d.%d (built with %d.%d.%d)\n", linked.major, linked.minor,
               linked.patch, compiled.major, compiled.minor, compiled.patch);
  SdlPads::DropOverlongMappingVariable();  // before SDL reads it
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(out, "video: SDL could not start it: %s\n", SDL_GetError());
    return 1;
  }
  int result = 0;
  {
    SdlPresenter presenter;
    if (presenter.Open(preferences, "Kelvaro", false, false)) {
      presenter.Describe(out);
    } else {
      std::fprintf(out, "window: none could be opened: %s\n", SDL_GetError());
      result = 1;
    }
    SdlPads pads;
    pads.Open();
    pads.Describe(out);
  }
  SDL_Quit();
  return result;
}
