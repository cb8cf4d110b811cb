// A long headless run with seeded random play: pauses, deaths, continues, restarts, whole
// fights, visits to the options screen and spell practice, with the settings and the spell
// history written to a folder of its own. It counts every allocation from the first play
// update to the end; there must be none.
//
//   kelvaro_soak [UPDATES [SEED]]   (default 1000000 updates, seed 1)
//
// Exit 0 when nothing was allocated during play and the run saw the events it should; the
// sanitizer build adds its own checks on every update.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "app/main_loop.h"
#include "boss/boss.h"
#include "game/game_context.h"
#include "menus/options.h"
#include "platform/headless/recording_backend.h"
#include "player/player.h"
#include "practice/practice.h"
#include "replay/replay_keeper.h"
#include "stage/stage.h"
#include "tests/allocation_counter.h"

namespace {
struct Tally {
  long fights = 0, deaths = 0, continues = 0, gameOvers = 0, pauses = 0, restarts = 0, games = 0;
  long spellsEnded = 0;
  long optionVisits = 0, practices = 0;
};

constexpr int kKeyO = 0x18;

// A player who mostly hunts items at the top of the field, sometimes dodges at random, pauses
// now and then and answers the menus at random.
class RandomPlayer {
 public:
  explicit RandomPlayer(unsigned seed) : random_(seed) {}

  void Press(RecordingBackend& platform, const GameContext& game) {
    for (int key : {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyLeftShift, kKeyEscape, kKeyO}) {
      platform.PressKey(key, false);
    }
    if (--modeLeft_ <= 0) {
      mode_ = static_cast<int>(random_() % 10);
      modeLeft_ = 30 + static_cast<int>(random_() % 600);
    }
    bool tap = random_() % 4 == 0;  // menus and the title need releases between presses
    switch (game.scene) {
      case SceneTitle:
        // Every fourth time at the title, the options screen instead of a new game.
        if (lastScene_ != SceneTitle) ++titleVisits_;
        platform.PressKey(titleVisits_ % 4 == 0 ? kKeyO : kKeyLeftShift, tap);
        break;
      case SceneOptions:
        // Wander the lines, change values and keys, go in and out of the pages; in the end
        // mostly head for the practice list and start a practice.
        if (tap) {
          const OptionsScreen& options = *game.options;
          const int wander[] = {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyLeftShift};
          int r = static_cast<int>(random_() % 20);
          int key = kKeyLeftShift;
          if (r == 0)
            key = kKeyEscape;
          else if (r < 6)
            key = wander[random_() % 5];
          else if (options.page == OptionsScreen::Page::Main)
            key = options.cursor == OptionsScreen::LinePractice ? kKeyLeftShift : kKeyDown;
          else if (r % 2 == 0)
            key = kKeyDown;
          platform.PressKey(key, true);
        }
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
    lastScene_ = game.scene;
  }

 private:
  std::mt19937 random_;
  int mode_ = 0;
  int modeLeft_ = 0;
  SceneId lastScene_ = SceneTitle;
  int titleVisits_ = 1;
};
}  // namespace

int main(int argc, char** argv) {
  long updates = argc > 1 ? std::atol(argv[1]) : 1000000;
  unsigned seed = argc > 2 ? static_cast<unsigned>(std::atol(argv[2])) : 1u;

  RecordingBackend platform;
  platform.recording = false;
  platform.clockFollowsPresents = true;
  UseBackend(&platform);
  // The settings and the history are written during the run, into a folder of the soak's.
  std::string folder = (std::filesystem::temp_directory_path() / "kelvaro_soak_XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    std::perror("kelvaro_soak: mkdtemp");
    return 1;
  }
  gGame.profile.settingsFile.SetPath(folder.c_str(), "settings.ini");
  gGame.profile.historyFile.SetPath(folder.c_str(), "spell_history.ini");
  // Every fight and practice is kept as it is played, as a player's game keeps them.
  gGame.profile.replays.SetFolder((folder + "/replays").c_str());
  gGame.profile.replays.Open(stderr);
  if (!StartUp(gGame)) {
    std::fprintf(stderr, "kelvaro_soak: start-up failed\n");
    return 1;
  }
  std::printf("soak: %ld updates, seed %u\n", updates, seed);
  std::fflush(stdout);

  RandomPlayer player(seed);
  MainLoopState loop;
  ReplayKeeper keeper;
  keeper.Use(&gGame.profile.replays, "soak", 0, 0);
  loop.keeper = &keeper;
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
    if (sceneBefore == SceneTitle && scene == SceneOptions) ++tally.optionVisits;
    if (sceneBefore == SceneOptions && scene == ScenePlay) ++tally.practices;
  }
  long long allocated =
      allocationsAtFirstPlay < 0 ? 0 : gAllocations.load() - allocationsAtFirstPlay;
  std::printf(
      "games %ld, whole fights %ld, spells ended %ld, deaths %ld, game overs %ld, continues %ld, "
      "pauses %ld, restarts %ld, options visits %ld, practices %ld\n"
      "allocations during play: %lld\n",
      tally.games, tally.fights, tally.spellsEnded, tally.deaths, tally.gameOvers, tally.continues,
      tally.pauses, tally.restarts, tally.optionVisits, tally.practices, allocated);
  keeper.Close(gGame);
  int replaysKept = gGame.profile.replays.count();
  std::printf("replays kept: %d\n", replaysKept);
  ShutDown(gGame);
  UseBackend(nullptr);
  // Both files were written along the way, and the runs kept.
  bool kept = std::filesystem::exists(folder + "/settings.ini") &&
              std::filesystem::exists(folder + "/spell_history.ini") &&
              (tally.games == 0 || replaysKept > 0);
  std::filesystem::remove_all(folder);

  // A run this long must have seen every kind of event, whole fights included.
  bool sawEnough = tally.games > 0 && tally.pauses > 0 && tally.deaths > 0 && tally.continues > 0 &&
                   tally.restarts > 0 && (updates < 200000 || tally.fights > 0) &&
                   (updates < 100000 || (tally.optionVisits > 0 && tally.practices > 0 && kept));
  bool ok = allocated == 0 && sawEnough;
  if (!ok) std::printf("soak: FAILED\n");
  return ok ? 0 : 1;
}
