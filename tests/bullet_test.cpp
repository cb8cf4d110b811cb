// The enemy-bullet pool: spawning, timed steps, motion, removal, clears and drawing.
#include "bullets/bullet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/helpers.h"
#include "items/item.h"
#include "player/player.h"
#include "tests/game_fixture.h"

namespace {

class BulletTest : public GameFixture {
 protected:
  Bullet& pool() { return *game.bullet; }
  // Steps the pool alone. The player, the items and the frame count stay as the test left them, so
  // the results depend on the bullets only.
  void Updates(int count) {
    for (int i = 0; i < count; ++i) pool().Update(game);
  }
  // A bullet that stands still where it is put.
  int Still(float x, float y, int kind = 0) { return pool().SpawnBullet(kind, x, y, 0, 0, 0, 0); }
  // Also checks that an empty pool hands out its slots in order from 0. An ASSERT in a helper
  // returns from the helper only, so after a failure here the test itself would go on.
  void FillPool() {
    for (int i = 0; i < kBulletSlots; ++i) ASSERT_EQ(Still(300, 200), i);
  }
  // Returns copies, so the result stays valid after the log of draws is cleared.
  std::vector<DrawCall> RotatedDraws() const {
    std::vector<DrawCall> result;
    for (const DrawCall& call : platform.draws) {
      if (call.op == DrawOp::ImageRotated) result.push_back(call);
    }
    return result;
  }
};

}  // namespace

TEST_F(BulletTest, FullPoolRefusesAndARingTakesOnlyTheFreeSlots) {
  FillPool();
  EXPECT_EQ(Still(0, 0), -1);
  EXPECT_EQ(pool().CountActiveBullets(), kBulletSlots);
  for (int slot : {7, 900, 2047}) pool().slots[slot].active = 0;
  // Eight bullets are 45 degrees apart. The first three, at 0, 45 and 90, take the free slots in
  // rising order and the other five are dropped; bullets already in the pool are not replaced.
  pool().SpawnBulletRing(320, 240, 2, 0, 8, 30, 0, 0);
  EXPECT_EQ(pool().CountActiveBullets(), kBulletSlots);
  EXPECT_FLOAT_EQ(pool().slots[7].angle, 0.0f);
  EXPECT_FLOAT_EQ(pool().slots[900].angle, 45.0f);
  EXPECT_FLOAT_EQ(pool().slots[2047].angle, 90.0f);
  EXPECT_EQ(Still(0, 0), -1);
}

// The directions are 360 degrees shared out over the count, so a count of zero or less has to be
// turned away before any such division.
TEST_F(BulletTest, RingOfNoBulletsSpawnsNothing) {
  pool().SpawnBulletRing(320, 240, 2, 0, 0, 30, 0, 0);
  pool().SpawnBulletRing(320, 240, 2, 0, -3, 30, 0, 0);
  EXPECT_EQ(pool().CountActiveBullets(), 0);
}

// A freed slot is used again before higher ones, so a slot number says nothing about the age of
// its bullet, and a stored number may later refer to a different one.
TEST_F(BulletTest, SpawnTakesTheLowestFreeSlot) {
  for (int i = 0; i < 10; ++i) Still(300, 200);
  pool().slots[5].active = 0;
  EXPECT_EQ(Still(300, 200), 5);
  EXPECT_EQ(Still(300, 200), 10);
}

TEST_F(BulletTest, SpawnFillsTheSlotAfresh) {
  int slot = Still(300, 200);
  // Gives the slot a pending step, acceleration, turning, a graze mark and, after the updates, an
  // age. Everything a spawn does not take as an argument must be cleared, or the next bullet in
  // the slot would inherit it.
  pool().AddBulletStep(slot, 0, kStepKeep, kStepKeep, 1, 0.5f, 10, 2);
  pool().slots[slot].grazed = 1;
  Updates(3);
  pool().slots[slot].active = 0;
  ASSERT_EQ(pool().SpawnBullet(75, 100, 50, 3, 45, 7, 9), slot);
  const BulletSlot& bullet = pool().slots[slot];
  EXPECT_EQ(bullet.kind, 75);
  EXPECT_FLOAT_EQ(bullet.x, 100);
  EXPECT_FLOAT_EQ(bullet.y, 50);
  EXPECT_FLOAT_EQ(bullet.speed, 3);
  EXPECT_FLOAT_EQ(bullet.angle, 45);
  EXPECT_EQ(bullet.appearTimer, 7);
  EXPECT_EQ(bullet.delay, 9);
  EXPECT_EQ(bullet.accel, 0);
  EXPECT_EQ(bullet.angularSpeed, 0);
  EXPECT_EQ(bullet.age, 0);
  EXPECT_EQ(bullet.grazed, 0);
  EXPECT_EQ(bullet.stepCount, 0);
  EXPECT_EQ(bullet.fixedAngle, 1);  // kind 75 is drawn unturned
  EXPECT_EQ(pool().SpawnBullet(35, 0, 0, 0, 0, 0, 0), slot + 1);
  EXPECT_EQ(pool().slots[slot + 1].fixedAngle, 0);
}

TEST_F(BulletTest, RingSharesOneFlashAndStartsMovingTogether) {
  // The last two arguments are the delay and then the appearing time, the reverse of their order
  // in SpawnBullet. The first bullet waits 5 and appears for 20; the others have no flash and wait
  // 5 + 20 = 25 instead, so all four set off together.
  pool().SpawnBulletRing(320, 240, 2, 10, 4, 30, 5, 20);
  ASSERT_EQ(pool().CountActiveBullets(), 4);
  const float headings[4] = {10, 100, 190, 280};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(pool().slots[i].angle, headings[i]);
    EXPECT_EQ(pool().slots[i].appearTimer, i == 0 ? 20 : 0);
    EXPECT_EQ(pool().slots[i].delay, i == 0 ? 5 : 25);
  }
  // (a + d + 1)-th update is the first that moves.
  Updates(25);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pool().slots[i].age, 0);
  Updates(1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pool().slots[i].age, 1);
}

TEST_F(BulletTest, SixteenthStepRemovesTheBulletAndASeventeenthIsRefused) {
  int slot = Still(300, 200);
  for (int i = 0; i < 15; ++i) {
    EXPECT_TRUE(pool().AddBulletStep(slot, 100 + i, kStepKeep, kStepKeep, kStepKeep, kStepKeep,
                                     kStepKeep, kStepKeep));
  }
  EXPECT_TRUE(pool().IsLive(slot));
  // The step is accepted and yet the bullet is gone, so a true result does not mean that the
  // bullet is still alive. A bullet that must survive can have 15 steps at most.
  EXPECT_TRUE(pool().AddBulletStep(slot, 200, 0, 0, 0, 0, 0, 0));
  EXPECT_FALSE(pool().slots[slot].active);
  EXPECT_FALSE(pool().AddBulletStep(slot, 201, 0, 0, 0, 0, 0, 0));
}

// A spawn into a full pool returns -1. Callers may pass that straight on: slots outside 0 to
// kBulletSlots - 1 are refused, are not live and give an aim angle of 0, without the array being
// read.
TEST_F(BulletTest, FailedSpawnSlotIsHarmless) {
  FillPool();
  int slot = Still(0, 0);
  ASSERT_EQ(slot, -1);
  EXPECT_FALSE(pool().AddBulletStep(slot, 0, 1, 1, 1, 1, 1, 1));
  EXPECT_FALSE(pool().AddBulletStep(kBulletSlots, 0, 1, 1, 1, 1, 1, 1));
  EXPECT_EQ(pool().BulletAimAngle(slot), 0.0f);
  EXPECT_EQ(pool().BulletAimAngle(kBulletSlots), 0.0f);
  EXPECT_FALSE(pool().IsLive(slot));
  EXPECT_FALSE(pool().IsLive(kBulletSlots));
}

TEST_F(BulletTest, LiveOnlyOnceWaitingAndAppearingAreOver) {
  int slot = pool().SpawnBullet(0, 300, 200, 1, 0, 2, 3);
  std::vector<bool> live;
  for (int i = 0; i < 7; ++i) {
    // Liveness is noted before each update. With 2 appearing and 3 waiting frames the first five
    // entries are false, and the sixth, taken after five updates, is the first true one.
    live.push_back(pool().IsLive(slot));
    pool().Update(game);
  }
  EXPECT_EQ(live, (std::vector<bool>{false, false, false, false, false, true, true}));
  // It moved in the 6th and 7th updates only.
  EXPECT_FLOAT_EQ(pool().slots[slot].x, 302);
  EXPECT_EQ(pool().slots[slot].age, 2);
}

TEST_F(BulletTest, FrameZeroStepFiresBeforeTheFirstMotion) {
  int slot = pool().SpawnBullet(0, 300, 200, 0, 0, 2, 0);
  pool().AddBulletStep(slot, 0, 100, kStepKeep, 5, kStepKeep, kStepKeep, kStepKeep);
  Updates(2);
  EXPECT_FLOAT_EQ(pool().slots[slot].x, 300);  // still appearing: the step waits for age 0
  // This update runs the step and then the motion: x is set to 100 and the speed to 5, and the
  // bullet moves on to 105 at once.
  Updates(1);
  EXPECT_FLOAT_EQ(pool().slots[slot].x, 105);
  EXPECT_FLOAT_EQ(pool().slots[slot].y, 200);
  EXPECT_FLOAT_EQ(pool().slots[slot].speed, 5);
}

TEST_F(BulletTest, StepsOfOneFrameApplyInOrderAndKeepWhatTheyLeaveAlone) {
  int slot = pool().SpawnBullet(0, 300, 200, 1, 0, 0, 0);
  pool().AddBulletStep(slot, 1, kStepKeep, kStepKeep, 4, 0.5f, 90, 3);
  pool().AddBulletStep(slot, 1, kStepKeep, kStepKeep, 2, kStepKeep, kStepKeep, kStepKeep);
  // The first update moves the bullet from 300 to 301 at its spawn speed; the second sees age 1
  // and runs both steps. Acceleration and turning are applied before the motion, so it covers 2.5
  // pixels at 93 degrees and ends near (300.87, 202.50).
  Updates(2);
  const BulletSlot& bullet = pool().slots[slot];
  // Frame 1: speed 2 (the later step wins) + accel 0.5; angle 90 + 3.
  EXPECT_FLOAT_EQ(bullet.speed, 2.5f);
  EXPECT_FLOAT_EQ(bullet.accel, 0.5f);
  EXPECT_FLOAT_EQ(bullet.angle, 93);
  EXPECT_FLOAT_EQ(bullet.angularSpeed, 3);
  EXPECT_NEAR(bullet.x, 301 + 2.5 * std::cos(93 * kPi / 180), 1e-4);
  EXPECT_NEAR(bullet.y, 200 + 2.5 * std::sin(93 * kPi / 180), 1e-4);
}

TEST_F(BulletTest, AimStepTurnsTowardThePlayerOnce) {
  game.player->x = 300;
  game.player->y = 380;
  int slot = pool().SpawnBullet(0, 100, 80, 0, 0, 0, 0);
  // The step moves the bullet first; the aim is taken from there.
  pool().AddBulletStep(slot, 0, 200, 280, 1, kStepKeep, kStepAimAtPlayer, kStepKeep);
  Updates(1);
  // From (200, 280) the player at (300, 380) lies 100 across and 100 down, which is 45 degrees.
  // Aimed from the spawn point (100, 80) it would have been about 56.
  EXPECT_FLOAT_EQ(pool().BulletAimAngle(slot), 45.0f);
  // An aim taken afresh would now be about 135 degrees. The angle stays at 45, so the step has
  // fired once and BulletAimAngle does not follow the player.
  game.player->x = 100;
  Updates(5);
  EXPECT_FLOAT_EQ(pool().BulletAimAngle(slot), 45.0f);
}

struct BoundCase {
  float x, y;
  bool stays;
};

// A bullet exactly on a bound stays and one half a pixel beyond it is removed: x may run from -64
// to 576 and y from -64 to 528. Halves are exact in a float, so rounding does not blur the
// comparison.
TEST_F(BulletTest, RemovalBoundsAreTheScreensWithStrictComparisons) {
  const BoundCase cases[] = {
      {576.0f, 240, true}, {576.5f, 240, false}, {320, 528.0f, true}, {320, 528.5f, false},
      {-64.0f, 240, true}, {-64.5f, 240, false}, {320, -64.0f, true}, {320, -64.5f, false},
  };
  for (const BoundCase& c : cases) {
    // Empties the pool between cases, so a bullet that stayed does not carry over into the next
    // one.
    pool().Reset();
    int slot = Still(c.x, c.y);
    pool().Update(game);
    EXPECT_EQ(pool().slots[slot].active != 0, c.stays) << c.x << ", " << c.y;
  }
}

TEST_F(BulletTest, ClearsTakeWaitingAndAppearingBulletsToo) {
  Still(300, 200);
  pool().SpawnBullet(0, 310, 210, 1, 0, 0, 10);  // waiting
  pool().SpawnBullet(0, 320, 220, 1, 0, 10, 0);  // appearing
  EXPECT_EQ(pool().ClearAllBullets(), 3);
  EXPECT_EQ(pool().CountActiveBullets(), 0);
  // The plain clear gives no items; only ClearAllBulletsToItems does.
  EXPECT_EQ(game.item->slots[0].active, 0);

  Still(300, 200);
  pool().SpawnBullet(0, 310, 210, 1, 0, 0, 10);
  pool().SpawnBullet(0, 320, 220, 1, 0, 10, 0);
  EXPECT_EQ(pool().ClearAllBulletsToItems(game), 3);
  EXPECT_EQ(pool().CountActiveBullets(), 0);
  // Items are made in the order of the bullet slots, so item i stands where bullet i was: (300,
  // 200), (310, 210) and (320, 220).
  for (int i = 0; i < 3; ++i) {
    const ItemSlot& item = game.item->slots[i];
    EXPECT_EQ(item.active, 1);
    EXPECT_EQ(item.kind, 2);
    EXPECT_EQ(item.homing, 1);
    EXPECT_FLOAT_EQ(item.angle, 90);
    EXPECT_FLOAT_EQ(item.x, 300.0f + 10.0f * static_cast<float>(i));
    EXPECT_FLOAT_EQ(item.y, 200.0f + 10.0f * static_cast<float>(i));
  }
}

TEST_F(BulletTest, ClearToItemsRemovesBulletsEvenWhenTheItemPoolIsFull) {
  for (int i = 0; i < kItemSlots; ++i) game.item->SpawnItem(300, 300, 0, 0, 0);
  Still(300, 200);
  Still(310, 200);
  // The result counts the bullets removed, not the items made, so it is 2 although no item slot
  // was free.
  EXPECT_EQ(pool().ClearAllBulletsToItems(game), 2);
  EXPECT_EQ(pool().CountActiveBullets(), 0);
}

// The reach is measured from x 320, the middle of the screen, and the comparison is strict. Both
// bullets lie past the removal bound of 576, so they are cleared before any update, which would
// drop them anyway.
TEST_F(BulletTest, ClearSparesOnlyBulletsFarOffTheScreen) {
  Still(320 + 1000.9f, 240);  // still inside 1001 pixels
  Still(320 + 1001.0f, 240);  // exactly 1001: out of reach
  EXPECT_EQ(pool().ClearAllBullets(), 1);
  EXPECT_TRUE(pool().slots[1].active);
}

struct KindCase {
  int kind;
  BulletKind expected;
};

// Checks the table against the images cut from it, so a changed entry must match in both its cell
// and its radius. Kinds 172 and 255 have entries of zero size, and kinds outside the table give a
// radius of 0 instead of a read past its end.
TEST_F(BulletTest, KindTableCutsEachCellAndGivesItsRadius) {
  const KindCase cases[] = {
      {0, {0, 0, 8, 8, 3, true, false}},
      {9, {144, 0, 8, 8, 3, true, false}},
      {14, {96, 16, 16, 16, 4, true, false}},
      {17, {48, 40, 16, 16, 4, true, false}},
      {25, {120, 56, 32, 32, 6, true, false}},
      {33, {376, 0, 8, 16, 2, false, false}},
      {68, {72, 88, 16, 16, 2, false, false}},
      {74, {448, 376, 64, 64, 16, true, true}},
      {79, {448, 448, 64, 64, 16, true, true}},
      {86, {160, 136, 32, 32, 4, false, false}},
      {99, {472, 72, 8, 16, 2, false, false}},
      {110, {0, 192, 16, 32, 3, false, false}},
      {131, {160, 176, 32, 32, 4, true, true}},
      {145, {0, 344, 16, 16, 2, false, false}},
      {152, {200, 256, 32, 32, 4, false, false}},
      {160, {328, 96, 8, 16, 2, false, false}},
      {170, {320, 176, 192, 192, 80, false, false}},
      {171, {0, 392, 16, 64, 4, false, false}},
      {172, {0, 0, 0, 0, 0, false, false}},
      {255, {0, 0, 0, 0, 0, false, false}},
  };
  for (const KindCase& c : cases) {
    const BulletKind& info = BulletKindInfo(c.kind);
    const BulletKind& e = c.expected;
    EXPECT_EQ(info.x, e.x) << c.kind;
    EXPECT_EQ(info.y, e.y) << c.kind;
    EXPECT_EQ(info.width, e.width) << c.kind;
    EXPECT_EQ(info.height, e.height) << c.kind;
    EXPECT_EQ(info.radius, e.radius) << c.kind;
    EXPECT_EQ(info.fixedAngle, e.fixedAngle) << c.kind;
    EXPECT_EQ(info.additive, e.additive) << c.kind;
    const RecordingBackend::ImageInfo* cut = platform.Image(pool().cells[c.kind]);
    // An entry of zero width has no picture, so there is no cut to compare.
    if (e.width > 0) {
      ASSERT_NE(cut, nullptr) << c.kind;
      EXPECT_EQ(cut->path, "zelvor\\bullet.tga");
      EXPECT_EQ(cut->x, e.x) << c.kind;
      EXPECT_EQ(cut->y, e.y) << c.kind;
      EXPECT_EQ(cut->width, e.width) << c.kind;
      EXPECT_EQ(cut->height, e.height) << c.kind;
    }
  }
  EXPECT_EQ(BulletKindInfo(-1).radius, 0);
  EXPECT_EQ(BulletKindInfo(kBulletCells).radius, 0);
}

TEST_F(BulletTest, WaitingBulletsAreNotDrawnAndAppearingOnesOnlyAsTheirFlash) {
  pool().SpawnBullet(35, 300, 200, 0, 0, 0, 1);        // waiting: not drawn
  pool().SpawnBullet(27, 100.7f, 50.2f, 0, 0, 60, 0);  // flash of kind 17, faint and large
  pool().SpawnBullet(171, 200, 60, 0, 0, 29, 0);       // flash of kind 19, full strength
  pool().SpawnBullet(133, 250, 70, 0, 30, 0, 0);       // fixed and additive
  pool().SpawnBullet(35, 260, 80, 0, 30, 0, 0);        // along its heading, opaque
  // Slot 1 holds the flash, as the waiting bullet took slot 0. The strength is 495 less 8 for each
  // frame on the timer, here 495 - 496 = -1, which must be held at 0.
  pool().slots[1].appearTimer = 62;                    // 495 - 496 stays at 0
  platform.draws.clear();
  pool().Draw(game);
  std::vector<DrawCall> draws = RotatedDraws();
  // Five bullets give four draws in slot order, the waiting one being left out. Positions are cut
  // to whole pixels, so 100.7 is drawn at 100.
  ASSERT_EQ(draws.size(), 4u);
  EXPECT_EQ(draws[0].image, pool().cells[17]);
  EXPECT_EQ(draws[0].x, 100);
  EXPECT_EQ(draws[0].y, 50);
  EXPECT_EQ(draws[0].blendMode, kBlendAdd);
  EXPECT_EQ(draws[0].blendValue, 0);
  EXPECT_DOUBLE_EQ(draws[0].scale, 62 / 30.0 + 1);
  EXPECT_EQ(draws[0].angle, 0.0);
  EXPECT_EQ(draws[1].image, pool().cells[19]);
  EXPECT_EQ(draws[1].blendValue, 255);
  EXPECT_EQ(draws[2].image, pool().cells[133]);
  EXPECT_EQ(draws[2].blendMode, kBlendAdd);
  EXPECT_EQ(draws[2].blendValue, 255);
  // This bullet heads at 30 degrees but its kind has a fixed angle, so it is drawn at a quarter
  // turn whatever its heading. The next one follows its heading plus that quarter turn: 30 + 90 =
  // 120 degrees.
  EXPECT_NEAR(draws[2].angle, kPi / 2, 1e-9);
  EXPECT_EQ(draws[3].image, pool().cells[35]);
  EXPECT_EQ(draws[3].blendMode, kBlendNone);
  EXPECT_NEAR(draws[3].angle, 120 * kPi / 180, 1e-6);
  for (const DrawCall& call : draws) {
    EXPECT_EQ(call.smooth, 1);
    EXPECT_EQ(call.transparent, 1);
  }
  EXPECT_EQ(platform.blendMode, kBlendNone);
}

// The timer counts down, so the flash grows stronger as it shrinks. At 40 the strength is 495 -
// 320 = 175, at 30 it is exactly 255, and at 29 it would be 263 and is capped. The scale is 1 +
// timer / 30, so it falls from about 3 at 61 to 2 at 30 and nearly 1 at the end.
TEST_F(BulletTest, FlashBrightensFromItsStartToFullStrengthAtThirtyFrames) {
  const int timers[] = {61, 60, 40, 31, 30, 29, 1};
  const int values[] = {7, 15, 175, 247, 255, 255, 255};
  pool().SpawnBullet(0, 300, 200, 0, 0, 1, 0);
  for (int i = 0; i < 7; ++i) {
    // The timer is set by hand and the pool is not updated, so each pass draws exactly the listed
    // frame.
    pool().slots[0].appearTimer = timers[i];
    platform.draws.clear();
    pool().Draw(game);
    std::vector<DrawCall> draws = RotatedDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].blendValue, values[i]) << timers[i];
    EXPECT_DOUBLE_EQ(draws[0].scale, timers[i] / 30.0 + 1) << timers[i];
  }
}
