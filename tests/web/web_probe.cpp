// The probe of the browser tests and figures: linked with app/web_main.cpp into a second
// browser program (kelvaro_probe, built beside the page, never into it; the page loads it for
// the query words probe, shots and frametimes). It adds what the tests read of the game
// (KelvaroPageState, KelvaroPageWaiting, KelvaroPageMusic) and the options
//
//   --shots N,N,...    with --replay: a screenshot after each of these updates
//   --frame-times      with --replay: per attack, the frame times around its heaviest moment
//                      (bench/frame_report.h, as bench/frame_times prints them on the desktop)
#include "app/web_probe.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/main_loop.h"
#include "bench/frame_report.h"
#include "bullets/bullet.h"
#include "game/game_context.h"
#include "platform/platform.h"
#include "platform/web/web_backend.h"
#include "player/player.h"
#include "replay/replay_viewer.h"

namespace {
struct FrameTime {
  int attack;  // AttackInPlay
  int bullets;
  double ms;
};

struct Probe {
  WebRunView run;
  bool frameTimes = false;
  std::vector<int> shots;
  int readInPlay = 0;  // pictures and effects read by a pass in a game: none, if all goes well
  std::vector<FrameTime> frames;
};
Probe gProbe;

int TakeOption(int argc, char** argv, int at) {
  if (std::strcmp(argv[at], "--frame-times") == 0) {
    gProbe.frameTimes = true;
    return 1;
  }
  if (std::strcmp(argv[at], "--shots") != 0 || at + 1 >= argc) return 0;
  for (const char* text = argv[at + 1]; *text != '\0';) {
    char* end = nullptr;
    long update = std::strtol(text, &end, 10);
    if (end == text || update <= 0) {
      std::fprintf(stderr, "kelvaro: --shots wants update numbers such as 300,900\n");
      return -1;
    }
    gProbe.shots.push_back(static_cast<int>(update));
    text = *end == ',' ? end + 1 : end;
  }
  return 2;
}

bool Begin(const WebRunView& run) {
  const RunRecording* replay = run.loop->replay;
  if (replay == nullptr && (gProbe.frameTimes || !gProbe.shots.empty())) {
    std::fprintf(stderr, "kelvaro: --shots and --frame-times need --replay FILE\n");
    return false;
  }
  gProbe.run = run;
  if (gProbe.frameTimes) gProbe.frames.reserve(replay->passes.size());
  return true;
}

void AfterPass(const WebPass& pass) {
  if (pass.inAGame) gProbe.readInPlay += static_cast<int>(pass.read);
  if (!pass.goesOn) return;
  if (gProbe.frameTimes) {
    gProbe.frames.push_back(
        {AttackInPlay(gGame), gGame.bullet->CountActiveBullets(), pass.endMs - pass.startMs});
  }
  int updates = gProbe.run.loop->updates;
  if (std::find(gProbe.shots.begin(), gProbe.shots.end(), updates) != gProbe.shots.end()) {
    char path[64];
    std::snprintf(path, sizeof path, "snapshot\\update%06d.bmp", updates);
    SaveScreenBitmap(0, 0, kCanvasWidth, kCanvasHeight, path);
  }
}

// The frame times of the whole replay, and of every frame of it at the end.
void ReplayEnded() {
  if (!gProbe.frameTimes) return;
  PrintAttackFrameTimes(gProbe.frames);
  std::vector<double> all;
  for (const FrameTime& frame : gProbe.frames) all.push_back(frame.ms);
  std::printf("%-8s %8zu %12s %10.2f %10.2f\n", "all", all.size(), "", Percentile(all, 0.5),
              Percentile(all, 0.99));
}

const WebProbe kProbe{TakeOption, Begin, AfterPass, ReplayEnded};
// Before main runs: the game's program leaves the pointer null.
[[maybe_unused]] const bool kInstalled = (gWebProbe = &kProbe, true);
}  // namespace

// What the page's tests read to see the game answer their keys:
// "scene S player X Y updates N watching W", W 1 while a kept run is watched.
extern "C" EMSCRIPTEN_KEEPALIVE const char* KelvaroPageState() {
  static char state[112];
  if (gGame.player == nullptr || gProbe.run.loop == nullptr) return "starting";
  std::snprintf(state, sizeof state, "scene %d player %.1f %.1f updates %d watching %d",
                gGame.scene, static_cast<double>(gGame.player->x),
                static_cast<double>(gGame.player->y), gProbe.run.loop->updates,
                gProbe.run.viewer->watching() ? 1 : 0);
  return state;
}

// What the page's tests read of what waits to be read: "pictures-waiting Q effects-waiting W
// effects-decoded D in-play P", P the pictures and effects read by a pass in a game.
extern "C" EMSCRIPTEN_KEEPALIVE const char* KelvaroPageWaiting() {
  static char waiting[96];
  WebBackend* backend = gProbe.run.backend;
  if (backend == nullptr) return "none";
  std::snprintf(waiting, sizeof waiting,
                "pictures-waiting %zu effects-waiting %zu effects-decoded %d in-play %d",
                backend->PicturesWaiting(), backend->EffectsWaiting(), backend->EffectsDecoded(),
                gProbe.readInPlay);
  return waiting;
}

// What the page's tests read to hear the music: see WebBackend::DescribeMusic.
extern "C" EMSCRIPTEN_KEEPALIVE const char* KelvaroPageMusic() {
  static char music[160];
  if (gProbe.run.backend == nullptr) return "none";
  gProbe.run.backend->DescribeMusic(music, sizeof music);
  return music;
}
