// A long headless run with seeded random play: pauses, deaths, continues, restarts and whole
// fights. It counts every allocation from the first play update to the end; there must be none.
//
//   kelvaro_soak [UPDATES [SEED]]   (default 1000000 updates, seed 1)
//
// Exit 0 when nothing was allocated during play and the run saw the events it should; the
// sanitizer build adds its own checks on every update.
#include <cstdio>
#include <cstdlib>
#include <random>

#include "boss/boss.h"
#include "core/game_context.h"
#include "core/main_loop.h"
#include "platform/recording_backend.h"
#include "player/player.h"
#include "stage/stage.h"
#include "tests/allocation_counter.h"

namespace {
struct Tally {
  long fights = 0, deaths = 0, continues = 0, gameOvers = 0, pauses = 0, restarts = 0, games = 0;
  long spellsEnded = 0;
};

// A player who mostly hunts items at the top of the field, sometimes dodges at random, pauses
// now and then and answers the menus at random.
class RandomPlayer {
 public:
  explicit RandomPlayer(unsigned seed) : random_(seed) {}

  void Press(RecordingBackend& platform, const GameContext& game) {
    for (int key : {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyLeftShift, kKeyEscape}) {
      platform.PressKey(key, false);
    }
    if (--modeLeft_ <= 0) {
      mode_ = static_cast<int>(random_() % 10);
      modeLeft_ = 30 + static_cast<int>(random_() % 600);
    }
    bool tap = random_() % 4 == 0;  // menus and the title need releases between presses
    switch (game.scene) {
      case SceneTitle:
        platform.PressKey(kKeyLeftShift, tap);
        break;
      case ScenePause:
        // Mostly resume; now and then wander to restart or to the title.
        if (random_() % 40 == 0) platform.PressKey(random_() % 2 ? kKeyUp : kKeyDown, true);
        platform.PressKey(kKeyLeftShift, tap && random_() % 8 == 0);
        platform.PressKey(kKeyEscape, tap && random_() % 8 == 0);
        break;
      case SceneContinue:
        // Mostly play on, so that fights are seen through to the end.
        if (random_() % 200 == 0) platform.PressKey(random_() % 2 ? kKeyUp : kKeyDown, true);
        platform.PressKey(kKeyLeftShift, tap && random_() % 8 == 0);
        break;
      default:
        if (mode_ < 6) {  // hunt: stay at the top where every item flies in
          platform.PressKey(kKeyUp, true);
          platform.PressKey(random_() % 2 ? kKeyLeft : kKeyRight, random_() % 3 == 0);
        } else if (mode_ < 9) {  // wander
          for (int key : {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyLeftShift}) {
            platform.PressKey(key, random_() % 3 == 0);
          }
        }
        platform.PressKey(kKeyEscape, random_() % 900 == 0);
        break;
    }
  }

 private:
  std::mt19937 random_;
  int mode_ = 0;
  int modeLeft_ = 0;
};
}  // namespace

int main(int argc, char** argv) {
  long updates = argc > 1 ? std::atol(argv[1]) : 1000000;
  unsigned seed = argc > 2 ? static_cast<unsigned>(std::atol(argv[2])) : 1u;

  RecordingBackend platform;
  platform.recording = false;
  platform.clockFollowsPresents = true;
  UseBackend(&platform);
  if (!StartUp(gGame)) {
    std::fprintf(stderr, "kelvaro_soak: start-up failed\n");
    return 1;
  }
  std::printf("soak: %ld updates, seed %u\n", updates, seed);
  std::fflush(stdout);

  RandomPlayer player(seed);
  MainLoopState loop;
  Tally tally;
  long long allocationsAtFirstPlay = -1;
  for (long update = 0; update < updates; ++update) {
    SceneId sceneBefore = gGame.scene;
    int livesBefore = gGame.lives;
    int spellBefore = gGame.boss->spellNumber;
    bool fadeBefore = gGame.stage->stageTime >= 152;
    player.Press(platform, gGame);
    RunMainLoopPass(gGame, loop);
    if (allocationsAtFirstPlay < 0 && gGame.scene == ScenePlay) {
      allocationsAtFirstPlay = gAllocations.load();
    }
    SceneId scene = gGame.scene;
    if (sceneBefore == SceneTitle && scene == ScenePlay) ++tally.games;
    if (sceneBefore == ScenePlay && scene == ScenePause) ++tally.pauses;
    if (sceneBefore == ScenePlay && scene == SceneContinue) ++tally.gameOvers;
    if (sceneBefore == SceneContinue && scene == ScenePlay) ++tally.continues;
    if (sceneBefore == ScenePause && scene == ScenePlay && gGame.frameCount <= 1) ++tally.restarts;
    if (sceneBefore == ScenePlay && gGame.lives < livesBefore) ++tally.deaths;
    if (spellBefore != 0 && gGame.boss->spellNumber == 0) ++tally.spellsEnded;
    if (fadeBefore && sceneBefore == ScenePlay && scene == SceneTitle) ++tally.fights;
  }
  long long allocated =
      allocationsAtFirstPlay < 0 ? 0 : gAllocations.load() - allocationsAtFirstPlay;
  std::printf(
      "games %ld, whole fights %ld, spells ended %ld, deaths %ld, game overs %ld, continues %ld, "
      "pauses %ld, restarts %ld\nallocations during play: %lld\n",
      tally.games, tally.fights, tally.spellsEnded, tally.deaths, tally.gameOvers, tally.continues,
      tally.pauses, tally.restarts, allocated);
  ShutDown(gGame);
  UseBackend(nullptr);

  // A run this long must have seen every kind of event, whole fights included.
  bool sawEnough = tally.games > 0 && tally.pauses > 0 && tally.deaths > 0 && tally.continues > 0 &&
                   tally.restarts > 0 && (updates < 200000 || tally.fights > 0);
  bool ok = allocated == 0 && sawEnough;
  if (!ok) std::printf("soak: FAILED\n");
  return ok ? 0 : 1;
}
