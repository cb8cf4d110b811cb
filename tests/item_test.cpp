// The item pool: homing, pick-up, damage to the boss, leaving the field and drawing.
#include "items/item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/sound.h"
#include "boss/boss.h"
#include "core/helpers.h"
#include "player/player.h"
#include "tests/game_fixture.h"
#include "tests/temp_folder.h"

namespace {

// A game whose sound effects load, with the player standing in the middle of the field.
class ItemTest : public GameFixture {
 protected:
  // The sound files are made before the base SetUp runs, so they are there when the game is set
  // up.
  void SetUp() override {
    folder.TouchGameSounds();
    GameFixture::SetUp();
    game.frameCount = 100;  // clear of the effects' start-up spacing
    game.player->x = 320;
    game.player->y = 300;
    // A boss that can be hurt, at a round 100 hit points, gives the damage test its starting
    // point.
    game.boss->invulnerable = 0;
    game.boss->hitPoints = 100;
  }
  Item& pool() { return *game.item; }
  const ItemSlot& slot(int index) { return pool().slots[index]; }
  // An item that stays where it is put unless something draws it in.
  int Resting(float x, float y, int kind = 0) { return pool().SpawnItem(x, y, kind, 0, 0); }
  double DistanceToPlayer(int index) {
    return std::hypot(slot(index).x - game.player->x, slot(index).y - game.player->y);
  }

  TempWorkFolder folder;
};

}  // namespace

TEST_F(ItemTest, SpawnTakesTheLowestFreeSlotAndKindTwoHomesAtOnce) {
  EXPECT_EQ(pool().SpawnItem(200, 100, 0, 3, 45), 0);
  // Kind 2 ignores the speed it is given: asked for -3, it starts at 10 and homing, but keeps its
  // angle of 90.
  EXPECT_EQ(pool().SpawnItem(210, 100, 2, -3, 90), 1);
  EXPECT_FLOAT_EQ(slot(0).speed, 3);
  EXPECT_EQ(slot(0).homing, 0);
  EXPECT_FLOAT_EQ(slot(1).speed, 10);
  EXPECT_EQ(slot(1).homing, 1);
  EXPECT_FLOAT_EQ(slot(1).angle, 90);
  // Clearing active is enough to free a slot. The next spawn takes slot 0 again rather than going
  // on to slot 2.
  pool().slots[0].active = 0;
  EXPECT_EQ(Resting(200, 100), 0);
  // Slots 0 and 1 are taken, so filling starts at 2. Once the last slot is used, a spawn returns
  // -1.
  for (int i = 2; i < kItemSlots; ++i) ASSERT_EQ(Resting(200, 100), i);
  EXPECT_EQ(Resting(200, 100), -1);
}

TEST_F(ItemTest, PickUpIsStrictlyCloserThanEighteenPixels) {
  const float offsets[] = {18.0f, 17.9f};
  const bool taken[] = {false, true};
  for (int i = 0; i < 2; ++i) {
    pool().Reset();
    // The item is level with the player, so the offset is the whole distance: at 18.0 it stays, at
    // 17.9 it is taken.
    int index = Resting(320 + offsets[i], 300);
    int before = EffectStarts(EffectItem);
    pool().Update(game);
    EXPECT_EQ(slot(index).active == 0, taken[i]) << offsets[i];
    EXPECT_EQ(EffectStarts(EffectItem) - before, taken[i] ? 1 : 0) << offsets[i];
    // Moves the clock on by hand, so the pick-up sound of one round does not fall on the same
    // frame as the next.
    game.frameCount += 2;
  }
}

struct EdgeCase {
  float x, y;
  bool stays;
};

TEST_F(ItemTest, ItemsLeaveTheFieldAtItsEdges) {
  // At (320, 200) the player is more than 180 pixels from every item below and under the
  // collection line, so an item that vanishes has left the field and was not picked up.
  game.player->y = 200;
  // The right edge is exclusive and the other three are inclusive: x 128 stays but 512 goes, while
  // y 16 and 464 both stay.
  const EdgeCase cases[] = {
      {511.9f, 300, true}, {512.0f, 300, false}, {128.0f, 300, true}, {127.9f, 300, false},
      {300, 464.0f, true}, {300, 464.1f, false}, {300, 16.0f, true},  {300, 15.9f, false},
  };
  for (const EdgeCase& c : cases) {
    pool().Reset();
    int index = Resting(c.x, c.y);
    pool().Update(game);
    EXPECT_EQ(slot(index).active != 0, c.stays) << c.x << ", " << c.y;
  }
}

struct DrawInCase {
  const char* what;
  float playerY;
  int focused;
  int dead;
  float itemX, itemY;  // the player stands at x 320
  int homing;
  float speed;
};

TEST_F(ItemTest, CollectionLineAndFocusDrawItemsIn) {
  // The line lies at y 128: a player there draws items in from anywhere at speed 10, and half a
  // pixel lower does not. Below it, focus draws in an item 40 pixels away at speed 5, but not one
  // 64 away. The line wins where both apply, and a dead player draws in nothing at rest.
  const DrawInCase cases[] = {
      {"on the line, far", 128.0f, 0, 0, 480, 440, 1, 10},
      {"on the line, near and focused", 128.0f, 1, 0, 360, 128, 1, 10},
      {"below the line, far", 128.5f, 1, 0, 480, 440, 0, 0},
      {"below the line, near", 128.5f, 0, 0, 360, 128.5f, 0, 0},
      {"below the line, near and focused", 128.5f, 1, 0, 360, 128.5f, 1, 5},
      {"below the line, 64 away and focused", 128.5f, 1, 0, 384, 128.5f, 0, 0},
      {"on the line but dead", 100.0f, 0, 1, 480, 440, 0, 0},
      {"near and focused but dead", 300.0f, 1, 1, 360, 300, 0, 0},
  };
  for (const DrawInCase& c : cases) {
    pool().Reset();
    game.player->y = c.playerY;
    game.player->focused = c.focused;
    game.player->dead = c.dead;
    int index = Resting(c.itemX, c.itemY);
    double before = DistanceToPlayer(index);
    pool().Update(game);
    EXPECT_EQ(slot(index).homing, c.homing) << c.what;
    EXPECT_FLOAT_EQ(slot(index).speed, c.speed) << c.what;
    // An item drawn in moves in the same update, straight at the player, so the distance shrinks
    // by exactly its speed. The nearest starts 40 away and ends 30 away, still out of pick-up
    // range.
    EXPECT_NEAR(before - DistanceToPlayer(index), c.speed, 1e-3) << c.what;
  }
}

struct DamageCase {
  int kind;
  int invulnerable;
  int hitPointsAfter;
};

TEST_F(ItemTest, PickUpsWearTheBossDownUnlessItIsInvulnerable) {
  // Kind 0 costs the boss 1 hit point, kind 1 costs 10 and kind 2 none. An invulnerable boss loses
  // nothing, yet the item is still taken and heard.
  const DamageCase cases[] = {{0, 0, 99}, {1, 0, 90}, {2, 0, 100}, {0, 1, 100}, {1, 1, 100}};
  for (const DamageCase& c : cases) {
    pool().Reset();
    game.boss->hitPoints = 100;
    game.boss->invulnerable = c.invulnerable;
    int before = EffectStarts(EffectItem);
    // Five pixels from the player is well inside pick-up range, so one update is enough for each
    // kind.
    int index = Resting(325, 300, c.kind);
    pool().Update(game);
    EXPECT_EQ(slot(index).active, 0) << c.kind << "/" << c.invulnerable;
    EXPECT_EQ(EffectStarts(EffectItem) - before, 1) << c.kind << "/" << c.invulnerable;
    EXPECT_EQ(game.boss->hitPoints, c.hitPointsAfter) << c.kind << "/" << c.invulnerable;
    game.frameCount += 2;
  }
}

TEST_F(ItemTest, KindTwoHoversOverADeadPlayerUntilItComesBack) {
  game.player->dead = 1;
  // The item starts 100 pixels above the player and covers 10 a frame, so it arrives by frame 10.
  int index = pool().SpawnItem(320, 200, 2, -3, 90);
  for (int frame = 1; frame <= 40; ++frame) {
    pool().Update(game);
    ASSERT_EQ(slot(index).active, 1) << frame;
    if (frame >= 10) {
      // It keeps taking full steps of 10 and so swings past the player, but by no more than one
      // step.
      EXPECT_LE(DistanceToPlayer(index), 10.001) << frame;
    }
  }
  game.player->dead = 0;
  game.player->x = 200;
  game.player->y = 420;
  int frames = 0;
  // The limit of 30 keeps a missed pick-up from looping for ever.
  while (slot(index).active && frames < 30) {
    pool().Update(game);
    ++frames;
  }
  // About 170 pixels to fly at 10 a frame, taken once closer than 18.
  EXPECT_EQ(slot(index).active, 0);
  EXPECT_GE(frames, 15);
  EXPECT_LE(frames, 17);
}

TEST_F(ItemTest, StopHomingLeavesItemsDriftingOnTheirLastHeading) {
  game.player->dead = 1;
  int homing = pool().SpawnItem(320, 200, 2, -3, 90);
  int drifting = pool().SpawnItem(200, 200, 0, 3, 0);
  pool().Update(game);
  pool().StopHomingItems();
  EXPECT_EQ(slot(homing).homing, 0);
  // A homing item is slowed to 1.5 when it is let go; one that was already drifting keeps its
  // speed of 3.
  EXPECT_FLOAT_EQ(slot(homing).speed, 1.5f);
  EXPECT_FLOAT_EQ(slot(drifting).speed, 3);
  float y = slot(homing).y;
  game.player->dead = 0;
  pool().Update(game);
  // Angle 90 points down the screen, so the whole 1.5 shows up in y.
  EXPECT_FLOAT_EQ(slot(homing).y, y + 1.5f);
}

TEST_F(ItemTest, DrawTurnsSmallAndLargeItemsButNotBulletItems) {
  Resting(200.9f, 100.2f, 0);
  Resting(210, 110, 1);
  Resting(220, 120, 2);
  game.player->dead = 1;
  // Age 4 is what gives the 20 degrees expected below for kinds 0 and 1.
  for (int i = 0; i < 3; ++i) pool().slots[i].age = 4;
  // Kind 2 is spawned homing at speed 10; this puts it at rest like the other two.
  pool().slots[2].homing = 0;
  pool().slots[2].speed = 0;
  platform.draws.clear();
  pool().Draw(game);
  ASSERT_EQ(platform.draws.size(), 3u);
  const double scales[] = {0.5, 1.0, 1.0};
  const double angles[] = {20 * kPi / 180, 20 * kPi / 180, 0.0};
  for (int i = 0; i < 3; ++i) {
    const DrawCall& call = platform.draws[i];
    EXPECT_EQ(call.op, DrawOp::ImageRotated);
    EXPECT_EQ(call.image, pool().cells[i]);
    EXPECT_DOUBLE_EQ(call.scale, scales[i]);
    EXPECT_NEAR(call.angle, angles[i], 1e-12);
    EXPECT_EQ(call.transparent, 1);
  }
  // Positions are cut to whole pixels, not rounded: 200.9 is drawn at 200.
  EXPECT_EQ(platform.draws[0].x, 200);
  EXPECT_EQ(platform.draws[0].y, 100);
  const RecordingBackend::ImageInfo* cell = platform.Image(pool().cells[1]);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->path, "zelvor\\item.tga");
  EXPECT_EQ(cell->x, 32);
  EXPECT_EQ(cell->width, 32);
}
