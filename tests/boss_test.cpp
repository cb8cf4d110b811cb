// The boss: entry, glides, the end of a spell by capture or timeout, the timer, its death.
#include <gtest/gtest.h>

#include <vector>

#include "core/helpers.h"
#include "tests/boss_fixture.h"

namespace {
// The timer after one step down from the 99 seconds an attack starts with.
const float kTimerAfterOneStep = static_cast<float>(99.0f - 0.016666666);
}  // namespace

class BossTest : public BossFixture {
 protected:
  // Row of the sheet of the boss body drawn in the last pass, or -1 if none was drawn.
  int BodyRowDrawn() const {
    // Finds the body by its image handle: the first rotated draw whose image is one of the boss's
    // cells decides. The sheet has 15 cells to a row, so cells 0 to 14 give row 0 and cell 31
    // gives 31 / 15 = 2.
    for (const DrawCall& call : platform.draws) {
      if (call.op != DrawOp::ImageRotated || call.image < 0) continue;
      for (int cell = 0; cell < kBossCells; ++cell) {
        if (game.boss->cellImages[cell] == call.image) return cell / 15;
      }
    }
    return -1;
  }
  void SpawnBullets(int count) {
    for (int i = 0; i < count; ++i) {
      bullets().SpawnBullet(5, 200.0f + 10.0f * static_cast<float>(i), 300.0f, 0.0f, 0.0f, 0, 0);
    }
  }
};

TEST_F(BossTest, EntersOnceAt150AndGlidesStraightDownShowingTheFrontRow) {
  EnterPlay();
  // After 150 updates the boss is still absent; the 151st, which is the first pass of the loop
  // below, brings it in and already counts as frame 1 of the 64-frame glide.
  Update(150);
  EXPECT_EQ(boss().active, 0);
  for (int frame = 1; frame <= 64; ++frame) {
    Pass();
    ASSERT_EQ(boss().active, 1);
    EXPECT_EQ(BodyRowDrawn(), 0) << "frame " << frame;
  }
  EXPECT_FLOAT_EQ(boss().x, 320.0f);
  EXPECT_FLOAT_EQ(boss().y, 144.0f);
  EXPECT_EQ(boss().moveFrames, 0);
  EXPECT_EQ(boss().attacksLeft, 5);
  EXPECT_EQ(boss().invulnerable, 1);
}

TEST_F(BossTest, GlideHomeAfterAnAttackShowsTheRightLeaningRow) {
  EnterBoss();
  KeepPlayerSafe();
  RunToAttackFrame(121);
  ASSERT_FLOAT_EQ(boss().y, 144.0f);
  boss().hitPoints = 0;
  // The pass that ends the attack is already the first of the 50 leaning frames. The 51st pass,
  // after the loop, is the first to show the front row again, with the boss moved from y 144 to y
  // 128.
  for (int frame = 1; frame <= 50; ++frame) {
    Pass();
    EXPECT_EQ(BodyRowDrawn(), 2) << "frame " << frame;
  }
  Pass();
  EXPECT_EQ(BodyRowDrawn(), 0);
  EXPECT_NEAR(boss().x, 320.0f, 0.01f);
  EXPECT_NEAR(boss().y, 128.0f, 0.01f);
}

TEST_F(BossTest, CaptureTurnsBulletsIntoItemsAndPlaysTheBonusOnlyWithoutAMiss) {
  struct Case {
    unsigned char noMiss;
    bool bonus;
  };
  for (Case c : {Case{1, true}, Case{0, false}}) {
    SCOPED_TRACE(static_cast<int>(c.noMiss));
    EnterBoss();
    KeepPlayerSafe();
    // By attack frame 121 the spell has begun, which the check on the spell number confirms; only
    // then does setting the hit points to 0 stand for a capture.
    RunToAttackFrame(121);
    ASSERT_EQ(boss().spellNumber, 1);
    boss().noMiss = c.noMiss;
    SpawnBullets(3);
    boss().hitPoints = 0;
    Update();
    EXPECT_EQ(PlayedLastUpdate(EffectBonus), c.bonus);
    EXPECT_EQ(boss().attacksLeft, 4);
    EXPECT_EQ(boss().attackIndex, 1);
    EXPECT_EQ(boss().spellNumber, 0);
    EXPECT_EQ(boss().spellActive, 0);
    EXPECT_EQ(boss().invulnerable, 1);
    EXPECT_EQ(boss().hitPoints, 1);
    // The update that ends one attack also runs the first frame of the next, so the counter is at
    // 1 and not at 0.
    EXPECT_EQ(boss().attackFrame, 1);
    EXPECT_EQ(ActiveBullets(), 0);
    // Each of the three bullets became one item of kind 2. A timeout clears the bullets as well
    // but gives no items.
    EXPECT_EQ(ActiveItems(2), 3);
  }
}

TEST_F(BossTest, TimeoutKeepsLeftoverHitPointsAndLeavesNoItems) {
  EnterBoss();
  KeepPlayerSafe();
  RunToAttackFrame(130);
  boss().hitPoints = 37;
  SpawnBullets(3);
  // One step is about 0.0167 seconds, so this update takes the timer from 0.01 to about -0.0067.
  // The timer is tested before it is stepped, so the attack lasts one update more.
  boss().timer = 0.01f;
  Update();
  EXPECT_LT(boss().timer, 0.0f);
  EXPECT_EQ(boss().attackIndex, 0) << "the attack ends in the update after the timer runs out";
  Update();
  EXPECT_EQ(boss().attackIndex, 1);
  EXPECT_EQ(boss().attacksLeft, 4);
  EXPECT_EQ(boss().spellNumber, 0);
  EXPECT_EQ(boss().invulnerable, 1);
  EXPECT_FLOAT_EQ(boss().timer, kTimerAfterOneStep);
  EXPECT_FALSE(PlayedLastUpdate(EffectBonus));
  EXPECT_EQ(ActiveBullets(), 0);
  EXPECT_EQ(ActiveItems(), 0);

  // The leftover stays through the quiet start of the next attack; items do no harm then.
  items().SpawnItem(player().x, player().y, 0, 0, 0);
  RunToAttackFrame(119);
  EXPECT_EQ(boss().hitPoints, 37);
}

TEST_F(BossTest, SpellTimerTicksTenTimesAndRunsOutOnThe59952ndStep) {
  EnterBoss();
  boss().BeginSpell(1, 64);
  // Index 5 lies past the last attack, so no attack routine fires or moves the attack frame during
  // the long run.
  boss().attackIndex = 5;  // no attack: only the clock runs
  boss().moveFrames = 0;
  int steps = 0;
  std::vector<int> ticks;
  while (boss().timer >= 0.0f && steps < 70000) {
    // The boss is stepped alone, so the test advances the frame count itself; the spacing of
    // effects depends on it. As it rises before the update here, a tick carries the current frame
    // number, not the previous one as in PlayedLastUpdate.
    ++game.frameCount;
    boss().Update(game);
    ++steps;
    if (game.sound->lastStart[EffectTimeout] == game.frameCount) {
      ticks.push_back(static_cast<int>(boss().timer));
    }
  }
  // 59952 steps of about 1/60 second come to 999.2 seconds. The timer is a float and rounds at
  // each subtraction, so a change to its type or arithmetic can move this number.
  EXPECT_EQ(steps, 59952);
  // The cast drops the fraction, so a tick at 9.99 is listed as 9. There is one tick for each of
  // the last ten seconds, the last one at 0.
  EXPECT_EQ(ticks, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(boss().spellNumber, 1);

  ++game.frameCount;
  boss().Update(game);
  EXPECT_EQ(boss().spellNumber, 0);
  EXPECT_EQ(boss().attacksLeft, 4);
  EXPECT_FLOAT_EQ(boss().timer, kTimerAfterOneStep);
}

TEST_F(BossTest, CaptureWinsOverTimeoutInTheSameUpdate) {
  EnterBoss();
  KeepPlayerSafe();
  RunToAttackFrame(121);
  boss().hitPoints = 0;
  // Both endings are due at once. The bonus shows that the capture was taken, and the single drop
  // in attacks left shows that the timeout did not end a second attack as well.
  boss().timer = -0.5f;
  Update();
  EXPECT_TRUE(PlayedLastUpdate(EffectBonus));
  EXPECT_EQ(boss().attacksLeft, 4);
  EXPECT_EQ(boss().attackIndex, 1);
  EXPECT_FLOAT_EQ(boss().timer, kTimerAfterOneStep);
}

TEST_F(BossTest, AfterTheFifthSpellDiesWhereItStandsAndLeaves) {
  EnterBoss();
  KeepPlayerSafe();
  RunToAttack(4);
  // By frame 400 the familiars spawned at frame 300 of this attack are out, so the later count of
  // 0 shows that the end of the last spell removes them.
  RunToAttackFrame(400);
  ASSERT_EQ(boss().attacksLeft, 1);
  const float x = boss().x, y = boss().y;
  boss().hitPoints = 0;
  Update();
  EXPECT_EQ(boss().attackIndex, 5);
  EXPECT_EQ(boss().attacksLeft, 0);
  EXPECT_EQ(boss().deathFrame, 1);
  EXPECT_EQ(ActiveFamiliars(), 0);
  // The update that ended the spell was death frame 1. The boss stays active through frame 120,
  // and the update after that removes it and plays the sound.
  for (int frame = 2; frame <= 120; ++frame) {
    Update();
    ASSERT_EQ(boss().active, 1) << "frame " << frame;
    ASSERT_EQ(boss().deathFrame, frame);
  }
  EXPECT_EQ(boss().x, x);
  EXPECT_EQ(boss().y, y);
  Update();
  EXPECT_EQ(boss().active, 0);
  EXPECT_TRUE(PlayedLastUpdate(EffectDeadBoss));
  EXPECT_EQ(boss().x, x);
  EXPECT_EQ(boss().y, y);
}

TEST_F(BossTest, DrawsTheSpellCircleAndTheDeathFlashAndStreak) {
  EnterBoss();
  boss().x = 320.0f;
  boss().y = 240.0f;
  boss().moveFrames = 0;
  boss().spellNumber = 1;
  boss().timer = 500.0f;
  boss().attackFrame = 90;
  boss().deathFrame = 95;
  boss().streakAngle = 0;
  platform.draws.clear();
  boss().Draw(game);
  // The draws are read by position, so their order counts as well: the circle lies under the body,
  // and the flash and then the streak go over it.
  ASSERT_EQ(platform.draws.size(), 4u);

  const DrawCall& circle = platform.draws[0];
  EXPECT_EQ(circle.image, boss().circleImage);
  EXPECT_EQ(circle.blendValue, 127);
  EXPECT_DOUBLE_EQ(circle.scale, 10.0);
  EXPECT_NEAR(circle.angle, kPi / 2, 1e-6);

  EXPECT_EQ(platform.draws[1].image, boss().cellImages[boss().animFrame]);

  const DrawCall& flash = platform.draws[2];
  EXPECT_EQ(flash.image, boss().flashImage);
  EXPECT_EQ(flash.blendValue, 255 - 5 * 8);
  EXPECT_DOUBLE_EQ(flash.scale, 95.0 / 30.0);

  // Five frames into a run of ten the streak is halfway from a diamond to a line: across 32,
  // along 96.
  const DrawCall& streak = platform.draws[3];
  EXPECT_EQ(streak.op, DrawOp::ImageQuad);
  EXPECT_EQ(streak.blendValue, 127);
  const int corners[8] = {438, 262, 438, 217, 246, 217, 246, 262};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(streak.quad[i], corners[i]) << "coordinate " << i;
  // The blend mode is drawing state that outlasts the call, so Draw has to put it back or whatever
  // is drawn next would be blended too.
  EXPECT_EQ(platform.blendMode, kBlendNone);
}
