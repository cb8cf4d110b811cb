// The stage's script: music at once, the boss at 150, the hold, the fade and the title.
#include <gtest/gtest.h>

#include "audio/bgm.h"
#include "tests/boss_fixture.h"

class StageTest : public BossFixture {
 protected:
  int MusicStarts(int slot) const {
    SoundHandle handle = game.bgm->musicSlots[slot];
    int count = 0;
    for (const SoundEvent& event : platform.sounds) {
      if (event.op == SoundOp::Start && event.sound == handle && handle != -1) ++count;
    }
    return count;
  }
};

TEST_F(StageTest, StageMusicStartsOnTheFirstPlayUpdate) {
  EnterPlay();
  platform.sounds.clear();
  Update();
  EXPECT_EQ(MusicStarts(MusicStage), 1);
  EXPECT_EQ(game.stage->stageTime, 1);
  Update(10);
  EXPECT_EQ(MusicStarts(MusicStage), 1);
}

TEST_F(StageTest, BossEntersOnceAt150AndTheClockHoldsWhileItIsActive) {
  EnterPlay();
  Update(150);
  EXPECT_EQ(game.stage->stageTime, 150);
  EXPECT_EQ(boss().active, 0);
  Update();
  EXPECT_EQ(boss().active, 1);
  EXPECT_EQ(game.stage->stageTime, 151);
  EXPECT_EQ(boss().attackFrame, 1) << "the boss's first update runs in its entry frame";
  boss().attackIndex = 5;  // a quiet boss that never leaves
  Update(1000);
  EXPECT_EQ(game.stage->stageTime, 151);
  EXPECT_EQ(boss().attackFrame, 1001) << "a second entry would have restarted the boss";
  EXPECT_EQ(game.whiteFade, 0);
  EXPECT_EQ(game.scene, ScenePlay);
}

TEST_F(StageTest, FadeOneUpdateAfterTheBossLeavesAndTitle256UpdatesAfterIt) {
  EnterBoss();
  KeepPlayerSafe();
  boss().active = 0;  // gone, as at the end of its death
  Update();           // the first update without the boss
  EXPECT_EQ(game.stage->stageTime, 152);
  EXPECT_EQ(game.whiteFade, 0);
  Update();
  EXPECT_EQ(game.whiteFade, 255);
  for (int update = 3; update <= 256; ++update) {
    Update();
    ASSERT_EQ(game.scene, ScenePlay) << "update " << update;
  }
  platform.sounds.clear();
  Update();  // 256 updates after the first without the boss
  EXPECT_EQ(game.scene, SceneTitle);
  EXPECT_EQ(MusicStarts(MusicTitle), 1);
}

TEST_F(StageTest, ARestartRunsTheScriptFromTheBeginning) {
  EnterBoss();
  EnterPlay();
  EXPECT_EQ(game.stage->stageTime, 0);
  EXPECT_EQ(boss().active, 0);
  Update(151);
  EXPECT_EQ(boss().active, 1);
  EXPECT_EQ(boss().attackFrame, 1);
}
