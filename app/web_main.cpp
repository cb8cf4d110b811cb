// The game in a web page. The page puts the files in place (the asset archive and the fonts;
// the music follows while the game runs) and starts the program while its full-screen question
// waits for the player: main loads the game and returns, and the page's answer
// (KelvaroPageBegin) starts the updates. The program's options:
//
//   --replay FILE      replay a recorded run, printing the state digests to the console as the
//                      desktop's replay prints them
//   --fast             with --replay: as many updates per animation frame as fit in 20 ms
//
// The browser does not let a program keep its own loop: each animation frame runs the updates
// the pacer says are due, each one a pass of the game's own main loop. The browser tests' and
// figures' program is this one with a probe (app/web_probe.h), which adds their options.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/game_assets.h"
#include "app/main_loop.h"
#include "app/web_probe.h"
#include "game/game_context.h"
#include "menus/title.h"
#include "platform/frame_pacer.h"
#include "platform/web/web_backend.h"
#include "replay/files/run_recording.h"
#include "replay/replay_keeper.h"
#include "replay/replay_viewer.h"

EM_JS(void, PageFirstFrame, (double ms), { Module.kelvaroPage.firstFrame(ms); });
// A step of the start on the browser's timeline, beside the page's own (see page.js).
EM_JS(void, PageMark, (const char* name), {
  if (self.performance && performance.mark) performance.mark("kelvaro:" + UTF8ToString(name));
});
EM_JS(void, PageReplayEnded, (), { Module.kelvaroPage.replayEnded(); });

const WebProbe* gWebProbe = nullptr;

namespace {
constexpr double kFastFrameBudgetMs = 20.0;
// What reading pictures and effects may add to an animation frame at the title: the frame's
// updates take a few milliseconds, one effect about ten, and a picture up to twenty.
constexpr double kWaitingBudgetMs = 6.0;
constexpr double kAllOfThem = 1e9;

struct Options {
  const char* replayPath = nullptr;
  bool fast = false;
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
};
WebRun gRun;

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--replay") == 0 && i + 1 < argc) {
      options.replayPath = argv[++i];
    } else if (std::strcmp(arg, "--fast") == 0) {
      options.fast = true;
    } else if (int taken = gWebProbe != nullptr ? gWebProbe->option(argc, argv, i) : 0;
               taken != 0) {
      if (taken < 0) return false;
      i += taken - 1;
    } else {
      std::fprintf(stderr, "kelvaro: unknown option \"%s\"\n", arg);
      return false;
    }
  }
  if (options.replayPath == nullptr && options.fast) {
    std::fprintf(stderr, "kelvaro: --fast needs --replay FILE\n");
    return false;
  }
  return true;
}

// The replay's last digest printed and checked as on the desktop; a replay that parts from its
// recording says where on the console.
void EndReplay() {
  emscripten_cancel_main_loop();
  EndRun(gGame, gRun.loop);
  if (gWebProbe != nullptr) gWebProbe->replayEnded();
  std::fflush(stdout);
  ShutDown(gGame);
  PageReplayEnded();
}

// One pass of the game's main loop; false once a replay has run out.
//
// The pictures the title does not show and the effects are read after loading (see
// WebBackend): while the question waits (the page asks for them, KelvaroPageReadWaiting), then
// a few per animation frame at the title and the other screens outside a game, and whatever
// still waits before a game's first update, so that play reads nothing.
bool RunPass() {
  bool inAGame = gGame.InAGame();
  if (inAGame && gRun.backend->Waiting() > 0) gRun.backend->ReadWaiting(kAllOfThem);
  size_t waiting = gRun.backend->Waiting();
  double start = emscripten_get_now();
  bool goesOn = RunMainLoopPass(gGame, gRun.loop);
  double end = emscripten_get_now();
  if (goesOn && !gRun.firstFrameShown) {
    gRun.firstFrameShown = true;
    PageMark("first-frame");
    PageFirstFrame(end);
  }
  if (gWebProbe != nullptr) {
    gWebProbe->afterPass({start, end, inAGame, goesOn, waiting - gRun.backend->Waiting()});
  }
  return goesOn;
}

void OnAnimationFrame() {
  // Not in the frame that first shows the title: it would wait for them.
  bool titleShown = gRun.firstFrameShown;
  double now = emscripten_get_now();
  if (gRun.options.fast) {
    while (emscripten_get_now() - now < kFastFrameBudgetMs) {
      if (!RunPass()) return EndReplay();
    }
  } else {
    int due = gRun.pacer.DueUpdates(static_cast<int64_t>(now * 1e6));
    for (int i = 0; i < due; ++i) {
      if (!RunPass()) return EndReplay();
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

// The player has answered the page's full-screen question: the game begins.
extern "C" EMSCRIPTEN_KEEPALIVE void KelvaroPageBegin(int fullScreen) {
  if (!gRun.ready) return;
  gRun.ready = false;
  gRun.backend->AnswerFullScreen(fullScreen != 0);
  // The runtime stays alive after main returns; the browser calls us once per animation frame.
  emscripten_set_main_loop(OnAnimationFrame, 0, false);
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
  if (gWebProbe != nullptr && !gWebProbe->begin({&gRun.loop, &gRun.viewer, &backend})) return 2;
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
