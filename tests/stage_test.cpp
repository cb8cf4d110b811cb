// The stage's script: music at once, the boss at 150, the hold, the fade and the title.
#include <gtest/gtest.h>

#include "audio/bgm.h"
#include "input/input.h"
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

// The update in which the stage returns to the title can also carry a pause press or the last
// life's coming back; the return to the title wins, and the next game starts as usual.
TEST_F(StageTest, TheReturnToTitleWinsOverAPauseOrAContinueInTheSameUpdate) {
  enum class Meeting { PausePressed, LastLifeComesBack };
  for (Meeting meeting : {Meeting::PausePressed, Meeting::LastLifeComesBack}) {
    SCOPED_TRACE(meeting == Meeting::PausePressed ? "pause pressed" : "last life comes back");
    EnterBoss();
    KeepPlayerSafe();
    boss().active = 0;
    while (game.stage->stageTime < 407) Update();
    ASSERT_EQ(game.scene, ScenePlay);
    if (meeting == Meeting::PausePressed) {
      game.input->pressed[0][ButtonPause] = true;
      game.input->previous[0][ButtonPause] = false;
    } else {
      game.lives = -1;
      player().dead = 1;
      player().deathFrame = player().frameCounter - 30;
    }
    platform.sounds.clear();
    Update();  // the stage clock reaches its return to the title
    EXPECT_EQ(game.scene, SceneTitle);
    EXPECT_EQ(MusicStarts(MusicTitle), 1);
    game.input->pressed[0][ButtonPause] = false;

    // Nothing is left that holds the game in an empty field: a press of focus starts a game.
    game.input->pressed[0][ButtonFocus] = true;
    game.input->previous[0][ButtonFocus] = false;
    Update();
    game.input->pressed[0][ButtonFocus] = false;
    EXPECT_EQ(game.scene, ScenePlay);
    EXPECT_EQ(game.stage->stageTime, 0);
  }
}
