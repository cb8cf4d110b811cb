// The familiars: the stream fans, the trail runners, the spirals, leaving the field, drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/helpers.h"
#include "tests/boss_fixture.h"

// Runs the familiars by themselves: each test spawns them by kind, updates them frame by frame,
// and checks their paths, what they fire or drop, when they leave or how they are drawn. SetUp
// enters play, keeps the player safe and fixes the boss at (320, 144), the point the stream fans
// come out of. Step measures one update by counting the bullet and item pools before and after it;
// tests that need no counts call Update directly. The bullets themselves are not updated, so a
// shot can be examined as it was fired many frames later.
class MahoTest : public BossFixture {
 protected:
  void SetUp() override {
    BossFixture::SetUp();
    EnterPlay();
    KeepPlayerSafe();
    boss().x = 320.0f;
    boss().y = 144.0f;
  }
  // One update of the familiars alone, counting the bullets and items they made.
  struct Made {
    int bullets, items;
  };
  Made Step() {
    int bulletsBefore = ActiveBullets(), itemsBefore = ActiveItems();
    maho().Update(game);
    // The frame count is moved on by hand, since nothing but the familiars is run here.
    ++game.frameCount;
    return {ActiveBullets() - bulletsBefore, ActiveItems() - itemsBefore};
  }
};

TEST_F(MahoTest, StreamFanComesOutOfTheBossAndSettlesHomeInOneSecond) {
  int slot = maho().SpawnFamiliar(0, 284, 176, 0);
  ASSERT_EQ(slot, 0);
  maho().Update(game);
  // The spawn position is kept as the fan's home, the place it flies to after starting at the
  // boss.
  EXPECT_EQ(maho().slots[slot].home[0], 284);
  EXPECT_EQ(maho().slots[slot].home[1], 176);
  // With the update above this makes 60, at which point the fan has arrived and no move frames are
  // left.
  for (int frame = 1; frame < 60; ++frame) maho().Update(game);
  EXPECT_NEAR(maho().slots[slot].x, 284.0f, 0.01f);
  EXPECT_NEAR(maho().slots[slot].y, 176.0f, 0.01f);
  EXPECT_EQ(maho().slots[slot].moveFrames, 0);
}

TEST_F(MahoTest, StreamFanSweepsFromFrame300EveryFiftyAlternatingBThenA) {
  int slot = maho().SpawnFamiliar(0, 284, 176, 0);
  std::vector<int> sweepFrames;
  std::vector<char> tables;
  for (int frame = 0; frame <= 450; ++frame) {
    // A copy, not a reference: Step changes the slot, and the old table entries are needed for the
    // comparison below.
    FamiliarSlot before = maho().slots[slot];
    int made = Step().bullets;
    if (made == 0) continue;
    sweepFrames.push_back(frame);
    EXPECT_EQ(made, 16) << "frame " << frame;
    const FamiliarSlot& after = maho().slots[slot];
    // A sweep stores its new bullets in one of the two tables. Old bullets stay in the pool, so
    // new ones get other slots, and a changed first entry in B shows that B was filled.
    bool intoB = after.streamsB[0].leftSlot != before.streamsB[0].leftSlot;
    tables.push_back(intoB ? 'B' : 'A');
    const StreamPair* pairs = intoB ? after.streamsB : after.streamsA;
    for (int k = 0; k < kStreamPairs; ++k) {
      // The tables sweep in opposite directions, B from -8 upward and A from 8 downward. For k = 3
      // in B, n is -2: the left bullet flies at 178, the right one at -2, both after a delay of 9.
      int n = intoB ? -8 + 2 * k : 8 - 2 * k;
      EXPECT_EQ(bullets().slots[pairs[k].leftSlot].angle, static_cast<float>(180 + n));
      EXPECT_EQ(bullets().slots[pairs[k].rightSlot].angle, static_cast<float>(n));
      EXPECT_EQ(bullets().slots[pairs[k].rightSlot].delay, 3 * k);
      // State 1 marks a bullet that has not turned yet; turning at a side wall makes it 2.
      EXPECT_EQ(pairs[k].leftState, 1);
      EXPECT_EQ(pairs[k].rightState, 1);
    }
  }
  EXPECT_EQ(sweepFrames, (std::vector<int>{300, 350, 400, 450}));
  EXPECT_EQ(tables, (std::vector<char>{'B', 'A', 'B', 'A'}));
}

TEST_F(MahoTest, StreamBulletsPastASideWallTurnOnceTowardThePlayer) {
  int slot = maho().SpawnFamiliar(0, 284, 176, 0);
  maho().Update(game);  // frame 0 done: no more jumping
  player().x = 300.0f;
  player().y = 400.0f;
  struct Case {
    const char* name;
    float x;
    int kind;
    bool left;
    int stateAfter;
    bool turned;
  };
  // The walls are at x 128 and 512, and a bullet exactly on one does not turn. The last case is
  // well past the left wall, but the remembered slot now holds a bullet of another kind, which
  // must be left alone.
  const Case cases[] = {
      {"past the left wall", 127.0f, 35, true, 2, true},
      {"on the left wall", 128.0f, 35, true, 1, false},
      {"past the right wall", 513.0f, 35, false, 2, true},
      {"on the right wall", 512.0f, 35, false, 1, false},
      {"slot taken by another kind", 100.0f, 5, true, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bullets().Reset();
    int shot = bullets().SpawnBullet(c.kind, c.x, 200.0f, 0.0f, c.left ? 180.0f : 0.0f, 0, 0);
    ASSERT_GE(shot, 0);
    StreamPair& pair = maho().slots[slot].streamsB[3];
    // Clears what the case before left in the pair, so that just the side under test has a bullet
    // to follow.
    pair = StreamPair{};
    (c.left ? pair.leftSlot : pair.rightSlot) = shot;
    (c.left ? pair.leftState : pair.rightState) = 1;
    float angleBefore = bullets().slots[shot].angle;
    maho().Update(game);
    EXPECT_EQ(c.left ? pair.leftState : pair.rightState, c.stateAfter);
    float aim = AimDegrees(c.x, 200.0f, 300.0f, 400.0f);
    EXPECT_EQ(bullets().slots[shot].angle, c.turned ? aim : angleBefore);
    if (c.turned) {
      // Turned once: a player who moves on is not followed.
      player().x = 500.0f;
      maho().Update(game);
      EXPECT_EQ(bullets().slots[shot].angle, aim);
      player().x = 300.0f;
    }
  }
  // Failed spawns and slots outside the pool are skipped.
  StreamPair& pair = maho().slots[slot].streamsA[0];
  pair = StreamPair{-1, kBulletSlots + 3, 1, 1};
  maho().Update(game);
  EXPECT_EQ(pair.leftState, 1);
  EXPECT_EQ(pair.rightState, 1);
}

TEST_F(MahoTest, TrailRunnerDropsBulletsFrom21To129OfEachLegAndRunsTheRectangle) {
  int slot = maho().SpawnFamiliar(1, 493, 37, 0);
  std::vector<int> dropFrames;
  for (int frame = 0; frame < 300; ++frame) {
    Made made = Step();
    EXPECT_EQ(made.items, 0);
    if (made.bullets > 0) dropFrames.push_back(frame);
    // Frame 149 is the 150th update and ends the first leg, straight down from y 37 to 442. The
    // second leg runs left along the bottom to x 146.5.
    if (frame == 149) {
      EXPECT_NEAR(maho().slots[slot].x, 493.0f, 0.01f);
      EXPECT_NEAR(maho().slots[slot].y, 442.0f, 0.05f);
    }
  }
  // Each leg drops a bullet every third frame from 21 to 129: (129 - 21) / 3 + 1 = 37. Index 36 is
  // therefore the last drop of the first leg and 37 the first of the second.
  ASSERT_EQ(dropFrames.size(), 2u * 37u);
  EXPECT_EQ(dropFrames.front(), 21);
  EXPECT_EQ(dropFrames[36], 129);
  EXPECT_EQ(dropFrames[37], 150 + 21);
  EXPECT_EQ(dropFrames.back(), 150 + 129);
  EXPECT_NEAR(maho().slots[slot].x, 146.5f, 0.05f);
  EXPECT_NEAR(maho().slots[slot].y, 442.0f, 0.05f);
  // Each trail bullet waits, then heads for the player: its first step aims at age 60.
  int shot = -1;
  for (int i = 0; i < kBulletSlots && shot < 0; ++i) {
    if (bullets().slots[i].active != 0) shot = i;
  }
  ASSERT_GE(shot, 0);
  EXPECT_EQ(bullets().slots[shot].kind, 15);
  EXPECT_EQ(bullets().slots[shot].stepCount, 2);
  EXPECT_EQ(bullets().steps[shot].frame[0], 60);
  EXPECT_EQ(bullets().steps[shot].angle[0], kStepAimAtPlayer);
  EXPECT_EQ(bullets().steps[shot].accel[0], 0.05f);
}

TEST_F(MahoTest, CornerRunnerThrowsItemsAroundTheCornersFromItsFirstFrame) {
  maho().SpawnFamiliar(2, 147, 443, 0);
  std::vector<int> throwFrames;
  for (int frame = 0; frame < 150; ++frame) {
    if (Step().items > 0) throwFrames.push_back(frame);
  }
  // Every third frame again, but with 21 to 129 left out: items fall near the corners, where the
  // trail runner drops no bullets.
  EXPECT_EQ(throwFrames, (std::vector<int>{0, 3, 6, 9, 12, 15, 18, 132, 135, 138, 141, 144, 147}));
}

TEST_F(MahoTest, SpiralsFireTheirFirstBulletToTheRightInColoursByBlock) {
  struct Case {
    int kind;
    int evenBlockBullet, oddBlockBullet;
  };
  // The two kinds use the same pair of bullet kinds in opposite order, so each is the other's
  // mirror in colour.
  for (Case c : {Case{3, 60, 62}, Case{4, 62, 60}}) {
    SCOPED_TRACE(c.kind);
    bullets().Reset();
    items().Reset();
    maho().ClearFamiliars();
    int slot = maho().SpawnFamiliar(c.kind, 320, 240, 90);
    Step();
    ASSERT_EQ(ActiveBullets(c.evenBlockBullet), 1);
    for (const BulletSlot& shot : bullets().slots) {
      if (shot.active == 0) continue;
      // The shot goes out at angle 0 although the familiar was spawned with angle 90; the two
      // angles are separate.
      EXPECT_EQ(shot.angle, 0.0f);
      EXPECT_EQ(shot.x, 320.0f);
      EXPECT_EQ(shot.speed, 2.0f);
    }
    // One update turns the familiar's own heading by 2 degrees, from 90 to 92, and brings its
    // speed to 1.01.
    EXPECT_EQ(maho().slots[slot].angle, 92.0f);
    EXPECT_FLOAT_EQ(maho().slots[slot].speed, 1.01f);
    // Together with the first Step this fills the even block, frames 0 to 119. It yields 20
    // bullets and 20 items, one of each per six frames on average.
    for (int frame = 1; frame < 120; ++frame) Step();
    EXPECT_EQ(ActiveBullets(c.evenBlockBullet), 20);
    EXPECT_EQ(ActiveItems(0), 20);
    Step();  // frame 120: the odd block
    EXPECT_EQ(ActiveBullets(c.oddBlockBullet), 1);
  }
}

TEST_F(MahoTest, FamiliarsLeaveOutsideTheirBounds) {
  struct Case {
    float x, y;
    bool stays;
  };
  // A familiar stays while x is strictly between 64 and 576 and y strictly between -48 and 464.
  // That leaves 64 pixels beyond the field at the sides and the top, but none at the bottom.
  const Case cases[] = {
      {64.0f, 200.0f, false},  {64.5f, 200.0f, true},   {576.0f, 200.0f, false},
      {575.5f, 200.0f, true},  {300.0f, -48.0f, false}, {300.0f, -47.5f, true},
      {300.0f, 464.0f, false}, {300.0f, 463.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    maho().ClearFamiliars();
    int slot = maho().SpawnFamiliar(1, 0, 0, 0);
    FamiliarSlot& familiar = maho().slots[slot];
    familiar.frame = 1;  // between corners: it neither turns nor fires
    // The position is written after the spawn, so the bounds are tested without flying the
    // familiar there.
    familiar.x = c.x;
    familiar.y = c.y;
    maho().Update(game);
    EXPECT_EQ(familiar.active != 0, c.stays);
  }
}

TEST_F(MahoTest, DrawnWithCell1WhileFocusedElseCell17) {
  maho().SpawnFamiliar(3, 300, 200, 0);
  maho().SpawnFamiliar(4, 340, 200, 0);
  for (int focused : {1, 0}) {
    player().focused = focused;
    platform.draws.clear();
    maho().Draw(game);
    ASSERT_EQ(platform.draws.size(), 2u);
    for (const DrawCall& call : platform.draws) {
      // The player's focus alone picks the cell; the two kinds of familiar share it.
      EXPECT_EQ(call.image, maho().familiarCells[focused != 0 ? 1 : 17]);
    }
    // Familiars are drawn in slot order, so the second call belongs to the one spawned at x 340.
    EXPECT_EQ(platform.draws[1].x, 340);
  }
}

TEST_F(MahoTest, FullPoolSpawnsNothingAndAClearFreesEverySlot) {
  // Slots are handed out from 0 upward. A full pool answers -1, and after a clear the count starts
  // at 0 again.
  for (int i = 0; i < kFamiliarSlots; ++i) ASSERT_EQ(maho().SpawnFamiliar(3, 320, 240, 0), i);
  EXPECT_EQ(maho().SpawnFamiliar(3, 320, 240, 0), -1);
  maho().ClearFamiliars();
  EXPECT_EQ(ActiveFamiliars(), 0);
  EXPECT_EQ(maho().SpawnFamiliar(3, 320, 240, 0), 0);
}
