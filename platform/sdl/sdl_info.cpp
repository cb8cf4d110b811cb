// The report of what the game finds on this machine (kelvaro --info).
#include <cstring>

#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_pads.h"
#include "platform/sdl/sdl_presenter.h"

namespace {
// The audio driver, and whether it opens a device as the game asks for one: without one the game
// plays on in silence. Checked before the video, so that it shows even where no window opens.
void PrintAudio(std::FILE* out) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(out, "audio driver: none (%s): the game plays without sound\n", SDL_GetError());
    return;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  SDL_AudioSpec wanted{};
  wanted.freq = 44100;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 2;
  wanted.samples = 1024;
  SDL_AudioSpec got{};
  // Opened paused and closed at once: nothing is heard.
  SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_ANY_CHANGE);
  if (device == 0) {
    std::fprintf(out, "audio driver: %s, but no device opens (%s): the game plays without sound\n",
                 driver != nullptr ? driver : "unnamed", SDL_GetError());
  } else {
    std::fprintf(out, "audio driver: %s\n", driver != nullptr ? driver : "unnamed");
    SDL_CloseAudioDevice(device);
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
}  // namespace

int PrintSdlInfo(const DisplayPreferences& preferences, std::FILE* out) {
  SDL_version compiled, linked;
  SDL_VERSION(&compiled);
  SDL_GetVersion(&linked);
  std::fprintf(out, "SDL: %d.%d.%d (built with %d.%d.%d)\n", linked.major, linked.minor,
               linked.patch, compiled.major, compiled.minor, compiled.patch);
  PrintAudio(out);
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
      // Only an X server can lack one; every other video driver places its windows itself.
      const char* driver = SDL_GetCurrentVideoDriver();
      if (!presenter.WindowManaged()) {
        std::fprintf(out,
                     "window manager: none (full screen: the game moves its window over the "
                     "whole screen)\n");
      } else if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
        std::fprintf(out, "window manager: present (full screen is its work)\n");
      } else {
        std::fprintf(out, "window manager: the %s video driver's own (full screen is its work)\n",
                     driver != nullptr ? driver : "unnamed");
      }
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
