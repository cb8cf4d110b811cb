// The game in a web page. The page puts the files in place (the asset archive and the fonts;
// the music follows while the game runs) and starts the program while its full-screen question
// waits for the player: main loads the game and returns, and the page's answer
// (KelvaroPageBegin) starts the updates. The program's options:
//
//   --replay FILE      replay a recorded run, printing the state digests to the console as the
//                      desktop's replay prints them
//   --fast             with --replay: as many updates per animation frame as fit in 20 ms
//   --shots N,N,...    with --replay: a screenshot after each of these updates
//   --frame-times      with --replay: per attack, the frame times around its heaviest moment
//
// The browser does not let a program keep its own loop: each animation frame runs the updates
// the pacer says are due, each one a pass of the game's own main loop.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/game_assets.h"
#include "app/main_loop.h"
#include "boss/boss.h"
#include "bullets/bullet.h"
#include "game/game_context.h"
#include "menus/title.h"
#include "platform/frame_pacer.h"
#include "platform/web/web_backend.h"
#include "player/player.h"
#include "replay/files/run_recording.h"
#include "replay/replay_keeper.h"
#include "replay/replay_viewer.h"

EM_JS(void, PageFirstFrame, (double ms), { Module.kelvaroPage.firstFrame(ms); });
// A step of the start on the browser's timeline, beside the page's own (see page.js).
EM_JS(void, PageMark, (const char* name), {
  if (self.performance && performance.mark) performance.mark("kelvaro:" + UTF8ToString(name));
});
EM_JS(void, PageReplayEnded, (), { Module.kelvaroPage.replayEnded(); });

namespace {
constexpr double kFastFrameBudgetMs = 20.0;
// What reading pictures and effects may add to an animation frame at the title: the frame's
// updates take a few milliseconds, one effect about ten, and a picture up to twenty.
constexpr double kWaitingBudgetMs = 6.0;
constexpr double kAllOfThem = 1e9;

struct Options {
  const char* replayPath = nullptr;
  bool fast = false;
  bool frameTimes = false;
  std::vector<int> shots;
};

struct FrameTime {
  int attack;  // the boss's attack while it fights, -1 otherwise
  int bullets;
  double ms;
};

struct WebRun {
  Options options;
  WebBackend* backend = nullptr;
  MainLoopState loop;
  RunRecording replay;
  ReplayKeeper keeper;
  ReplayViewer viewer;
  AnimationFramePacer pacer;
  bool ready = false;  // loaded, the updates not begun
  bool firstFrameShown = false;
  int readInPlay = 0;  // pictures and effects read by a pass in a game: none, if all goes well
  std::vector<FrameTime> frameTimes;
};
WebRun gRun;

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--replay") == 0 && i + 1 < argc) {
      options.replayPath = argv[++i];
    } else if (std::strcmp(arg, "--fast") == 0) {
      options.fast = true;
    } else if (std::strcmp(arg, "--frame-times") == 0) {
      options.frameTimes = true;
    } else if (std::strcmp(arg, "--shots") == 0 && i + 1 < argc) {
      for (const char* at = argv[++i]; *at != '\0';) {
        char* end = nullptr;
        long update = std::strtol(at, &end, 10);
        if (end == at || update <= 0) {
          std::fprintf(stderr, "kelvaro: --shots wants update numbers such as 300,900\n");
          return false;
        }
        options.shots.push_back(static_cast<int>(update));
        at = *end == ',' ? end + 1 : end;
      }
    } else {
      std::fprintf(stderr, "kelvaro: unknown option \"%s\"\n", arg);
      return false;
    }
  }
  if (options.replayPath == nullptr &&
      (options.fast || options.frameTimes || !options.shots.empty())) {
    std::fprintf(stderr, "kelvaro: --fast, --shots and --frame-times need --replay FILE\n");
    return false;
  }
  return true;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t last = values.size() - 1;
  size_t index = std::min(last, static_cast<size_t>(p * static_cast<double>(last) + 0.5));
  return values[index];
}

// Per attack, the median and 99th percentile of five seconds around its most bullets.
void PrintFrameTimes(const std::vector<FrameTime>& frames) {
  std::printf("%-8s %8s %12s %10s %10s\n", "attack", "frames", "peak bullets", "median ms",
              "p99 ms");
  for (int attack = 0; attack < 5; ++attack) {
    size_t peak = frames.size();
    for (size_t i = 0; i < frames.size(); ++i) {
      if (frames[i].attack == attack &&
          (peak == frames.size() || frames[i].bullets > frames[peak].bullets)) {
        peak = i;
      }
    }
    if (peak == frames.size()) continue;
    std::vector<double> times;
    size_t from = peak > 150 ? peak - 150 : 0;
    for (size_t i = from; i < std::min(frames.size(), peak + 150); ++i) {
      if (frames[i].attack == attack) times.push_back(frames[i].ms);
    }
    std::printf("%-8d %8zu %12d %10.2f %10.2f\n", attack, times.size(), frames[peak].bullets,
                Percentile(times, 0.5), Percentile(times, 0.99));
  }
  std::vector<double> all;
  for (const FrameTime& frame : frames) all.push_back(frame.ms);
  std::printf("%-8s %8zu %12s %10.2f %10.2f\n", "all", all.size(), "", Percentile(all, 0.5),
              Percentile(all, 0.99));
}

// The replay's last digest printed and checked as on the desktop; a replay that parts from its
// recording says where on the console.
void EndReplay() {
  emscripten_cancel_main_loop();
  EndRun(gGame, gRun.loop);
  if (gRun.options.frameTimes) PrintFrameTimes(gRun.frameTimes);
  std::fflush(stdout);
  ShutDown(gGame);
  PageReplayEnded();
}

// One pass of the game's main loop; false once a replay has run out.
bool RunPass() {
  double start = emscripten_get_now();
  if (!RunMainLoopPass(gGame, gRun.loop)) return false;
  double end = emscripten_get_now();
  if (!gRun.firstFrameShown) {
    gRun.firstFrameShown = true;
    PageMark("first-frame");
    PageFirstFrame(end);
  }
  if (gRun.options.frameTimes) {
    bool fighting = gGame.scene == ScenePlay && gGame.boss->active && gGame.boss->attackIndex < 5;
    gRun.frameTimes.push_back(
        {fighting ? gGame.boss->attackIndex : -1, gGame.bullet->CountActiveBullets(), end - start});
  }
  const std::vector<int>& shots = gRun.options.shots;
  if (std::find(shots.begin(), shots.end(), gRun.loop.updates) != shots.end()) {
    char path[64];
    std::snprintf(path, sizeof path, "snapshot\\update%06d.bmp", gRun.loop.updates);
    SaveScreenBitmap(0, 0, 640, 480, path);
  }
  return true;
}

// The pictures the title does not show and the effects are read after loading (see
// WebBackend): while the question waits (the page asks for them, KelvaroPageReadWaiting), then
// a few per animation frame at the title and the other screens outside a game, and whatever
// still waits before a game's first update, so that play reads nothing.
bool RunPassRead() {
  bool inAGame = gGame.InAGame();
  if (inAGame && gRun.backend->Waiting() > 0) gRun.backend->ReadWaiting(kAllOfThem);
  size_t waiting = gRun.backend->Waiting();
  bool goOn = RunPass();
  if (inAGame) gRun.readInPlay += static_cast<int>(waiting - gRun.backend->Waiting());
  return goOn;
}

void OnAnimationFrame() {
  // Not in the frame that first shows the title: it would wait for them.
  bool titleShown = gRun.firstFrameShown;
  double now = emscripten_get_now();
  if (gRun.options.fast) {
    while (emscripten_get_now() - now < kFastFrameBudgetMs) {
      if (!RunPassRead()) return EndReplay();
    }
  } else {
    int due = gRun.pacer.DueUpdates(static_cast<int64_t>(now * 1e6));
    for (int i = 0; i < due; ++i) {
      if (!RunPassRead()) return EndReplay();
    }
  }
  // In a game the next pass reads whatever waits, before its update.
  if (titleShown && !gGame.InAGame() && gRun.backend->Waiting() > 0) {
    gRun.backend->ReadWaiting(kWaitingBudgetMs);
  }
}
}  // namespace

// The page lost the focus (another tab, another window): a game in play pauses, as if the
// player had pressed the pause key on leaving. Replays play on.
extern "C" EMSCRIPTEN_KEEPALIVE void KelvaroPageLostFocus() {
  if (gRun.backend != nullptr && gRun.loop.replay == nullptr && gGame.scene == ScenePlay) {
    gRun.backend->PressPauseOnce();
  }
}

// What the page's tests read to see the game answer their keys:
// "scene S player X Y updates N watching W", W 1 while a kept run is watched.
extern "C" EMSCRIPTEN_KEEPALIVE const char* KelvaroPageState() {
  static char state[112];
  if (gGame.player == nullptr) return "starting";
  std::snprintf(state, sizeof state, "scene %d player %.1f %.1f updates %d watching %d",
                gGame.scene, static_cast<double>(gGame.player->x),
                static_cast<double>(gGame.player->y), gRun.loop.updates,
                gRun.viewer.watching() ? 1 : 0);
  return state;
}

// The player has answered the page's full-screen question: the game begins.
extern "C" EMSCRIPTEN_KEEPALIVE void KelvaroPageBegin(int fullScreen) {
  if (!gRun.ready) return;
  gRun.ready = false;
  gRun.backend->AnswerFullScreen(fullScreen != 0);
  // The runtime stays alive after main returns; the browser calls us once per animation frame.
  emscripten_set_main_loop(OnAnimationFrame, 0, false);
}

// What the page's tests read of what waits to be read: "pictures-waiting Q effects-waiting W
// effects-decoded D in-play P", P the pictures and effects read by a pass in a game.
extern "C" EMSCRIPTEN_KEEPALIVE const char* KelvaroPageWaiting() {
  static char waiting[96];
  if (gRun.backend == nullptr) return "none";
  std::snprintf(waiting, sizeof waiting,
                "pictures-waiting %zu effects-waiting %zu effects-decoded %d in-play %d",
                gRun.backend->PicturesWaiting(), gRun.backend->EffectsWaiting(),
                gRun.backend->EffectsDecoded(), gRun.readInPlay);
  return waiting;
}

// The page's question still waits: what waits is read meanwhile, for `budgetMs` at a time (one
// at least). Whether any still waits.
extern "C" EMSCRIPTEN_KEEPALIVE int KelvaroPageReadWaiting(double budgetMs) {
  return gRun.backend != nullptr && gRun.backend->ReadWaiting(budgetMs) ? 1 : 0;
}

// The page's question still waits: the title is drawn once, unseen, so that its lines are
// shaped and their glyphs drawn before the answer, and the first frame follows it at once.
extern "C" EMSCRIPTEN_KEEPALIVE void KelvaroPagePrepareTitle() {
  if (gRun.ready && gRun.options.replayPath == nullptr) gGame.title->Draw(gGame);
}

// The page has written a font that the start did not wait for into the program's folder.
extern "C" EMSCRIPTEN_KEEPALIVE void KelvaroPageFontArrived() {
  if (gRun.backend != nullptr) gRun.backend->TakeArrivedFonts();
}

// The page has written more of the music into the program's folder.
extern "C" EMSCRIPTEN_KEEPALIVE void KelvaroPageMusicArrived() {
  if (gRun.backend != nullptr) gRun.backend->TakeArrivedMusic();
}

// What the page's tests read to hear the music: see WebBackend::DescribeMusic.
extern "C" EMSCRIPTEN_KEEPALIVE const char* KelvaroPageMusic() {
  static char music[160];
  if (gRun.backend == nullptr) return "none";
  gRun.backend->DescribeMusic(music, sizeof music);
  return music;
}

int main(int argc, char** argv) {
  if (!ParseOptions(argc, argv, gRun.options)) return 2;
  if (gRun.options.replayPath != nullptr) {
    std::string error;
    if (!LoadRunRecording(gRun.options.replayPath, gRun.replay, error)) {
      std::fprintf(stderr, "kelvaro: %s\n", error.c_str());
      return 1;
    }
    gRun.loop.replay = &gRun.replay;
    gRun.loop.printDigests = true;
    gRun.frameTimes.reserve(gRun.replay.passes.size());
  }
  // The player's settings and spell history, in the page's memory: kept for this visit only.
  gGame.profile.Open(stderr);
  // Every fight and practice of the visit is kept in the page's memory too, and can be watched
  // from the list; a replay given to the page is played as it always was.
  if (gRun.options.replayPath == nullptr) {
    gRun.loop.keeper = &gRun.keeper;
    gRun.viewer.Reserve(60 * 60 * 60);
    gRun.loop.viewer = &gRun.viewer;
  }
  // Screenshots of this visit go here and are offered as downloads.
  mkdir("snapshot", 0755);
  static WebBackend backend;
  gRun.backend = &backend;
  UseBackend(&backend);
  // Every picture is checked now, but only the first screens' are kept for StartUp's loads: the
  // others wait, to be read again after the title has shown (their memory's first touch is
  // most of the cost of reading them).
  if (FindUnreadableAsset(KeptPictures::FirstScreens) != nullptr) {
    std::fprintf(stderr, "kelvaro: a file the game needs cannot be read: %s\n",
                 LastPlatformError());
    ForgetCheckedAssets();
    return kRunBrokenAssets;
  }
  PageMark("checked");
  backend.LetPicturesWait();
  if (!StartUp(gGame)) {
    std::fprintf(stderr, "kelvaro: the game cannot start in this browser: %s\n",
                 LastPlatformError());
    return kRunNoPlatform;
  }
  if (backend.FrontDrawWaiting()) backend.ShowCanvasNow();  // the loading picture
  PageMark("started");
  if (!BeginRun(gGame, gRun.loop)) {
    ShutDown(gGame);
    return 1;
  }
  gRun.ready = true;
  return 0;
}
