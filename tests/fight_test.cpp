// The whole fight, from the boss's entry through five spells back to the title, played by a
// scripted player who waits above the collection line so that every item flies to it.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/boss_fixture.h"

namespace {
// Far more than the five spells take when every item is collected; a timed-out spell alone
// would take longer than this.
constexpr int kMaxPasses = 50000;
}  // namespace

class FightTest : public BossFixture {
 protected:
  struct Run {
    std::vector<int> spells;                  // spell numbers in the order they began
    std::vector<std::array<int, 5>> moments;  // the state whenever the spell number changed
    int passes = 0;
    SceneId endScene = ScenePlay;
  };

  Run PlayFight() {
    Run run;
    game.randomSeed = 77;
    EnterPlay();
    // The player does not dodge: it is kept invincible, since this is about the spells.
    KeepPlayerSafe();
    platform.recording = false;
    platform.PressKey(kKeyUp, true);
    int shown = 0;
    while (game.scene == ScenePlay && run.passes < kMaxPasses) {
      Pass();
      ++run.passes;
      if (boss().spellNumber != shown) {
        shown = boss().spellNumber;
        if (shown != 0) run.spells.push_back(shown);
        run.moments.push_back({game.frameCount, shown, ActiveBullets(), ActiveItems(),
                               static_cast<int>(boss().x * 100.0f)});
      }
    }
    platform.PressKey(kKeyUp, false);
    platform.recording = true;
    run.endScene = game.scene;
    return run;
  }
};

TEST_F(FightTest, ScriptedPlayerCapturesAllFiveSpellsAndTheStageReturnsToTheTitle) {
  Run first = PlayFight();
  EXPECT_EQ(first.spells, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(first.endScene, SceneTitle);
  EXPECT_LT(first.passes, kMaxPasses);
  EXPECT_EQ(boss().active, 0);
  EXPECT_EQ(boss().attacksLeft, 0);
  EXPECT_LT(player().y, 128.0f) << "the scripted player stood above the collection line";

  Run second = PlayFight();
  EXPECT_EQ(second.passes, first.passes);
  EXPECT_EQ(second.moments, first.moments);
}
