// Screenshots of a recorded run after chosen updates, drawn by the desktop's SDL backend in a
// real window: the browser build's screenshots of the same updates are compared with these.
//
//   kelvaro_desktop_frames RECORDING OUT_FOLDER N,N,...   (from the run folder, under X)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "game/game_context.h"
#include "platform/sdl/sdl_backend_internal.h"
#include "replay/files/run_recording.h"

namespace {
class FramesBackend : public SdlBackend {
 public:
  // Windowed, as a person answering No.
  bool AskYesNo(const char*, const char*) override { return false; }
};
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: kelvaro_desktop_frames RECORDING OUT_FOLDER N,N,...\n");
    return 2;
  }
  RunRecording recording;
  std::string error;
  if (!LoadRunRecording(argv[1], recording, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::vector<int> shots;
  for (const char* at = argv[3]; *at != '\0';) {
    char* end = nullptr;
    shots.push_back(static_cast<int>(std::strtol(at, &end, 10)));
    if (end == at) {
      std::fprintf(stderr, "bad update list \"%s\"\n", argv[3]);
      return 2;
    }
    at = *end == ',' ? end + 1 : end;
  }

  FramesBackend window;
  UseBackend(&window);
  if (!StartUp(gGame)) {
    std::fprintf(stderr, "kelvaro_desktop_frames: no window (is DISPLAY set?)\n");
    return 1;
  }
  window.SetPacing(false);
  MainLoopState loop;
  loop.replay = &recording;
  BeginRun(gGame, loop);
  int saved = 0;
  while (RunMainLoopPass(gGame, loop)) {
    for (int update : shots) {
      if (update != loop.updates) continue;
      char path[4096];
      std::snprintf(path, sizeof path, "%s/update%06d.bmp", argv[2], update);
      if (SaveScreenBitmap(0, 0, 640, 480, path) == 0) ++saved;
    }
  }
  ShutDown(gGame);
  UseBackend(nullptr);
  if (saved != static_cast<int>(shots.size())) {
    std::fprintf(stderr, "saved %d of %zu screenshots\n", saved, shots.size());
    return 1;
  }
  return 0;
}
