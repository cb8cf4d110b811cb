// The player: steering, the field clamp, contact and graze tests, death and coming back, the
// continue prompt, the pause key and drawing.
#include "player/player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "boss/boss.h"
#include "boss/maho.h"
#include "bullets/bullet.h"
#include "core/helpers.h"
#include "input/input.h"
#include "items/item.h"
#include "tests/game_fixture.h"
#include "tests/temp_folder.h"

namespace {

// A game in play with its sounds loaded; the player stands at (320, 300), out of its starting
// invincibility, and the keys are set by hand, without polling.
class PlayerTest : public GameFixture {
 protected:
  // The sound files are put in place before the base class's SetUp. ResetPlayer comes before the
  // hand-set values because it puts the player at (320, 420) with 270 invincible frames, which
  // would keep contact from registering in the tests below.
  void SetUp() override {
    folder.TouchGameSounds();
    GameFixture::SetUp();
    player().ResetPlayer(game);
    game.ResetStage();
    game.scene = ScenePlay;
    game.frameCount = 100;  // clear of the effects' start-up spacing
    player().invincibleFrames = 0;
    player().x = 320;
    player().y = 300;
  }
  Player& player() { return *game.player; }
  Bullet& bullets() { return *game.bullet; }
  // Writes the held state directly and leaves previous[0] alone, so a button held after ReleaseAll
  // counts as a new press until a test sets its previous state too.
  void Hold(int button, bool held = true) { game.input->pressed[0][button] = held; }
  // Clears the previous states as well, so that nothing held in one case of a table carries over
  // into the next.
  void ReleaseAll() {
    for (bool& held : game.input->pressed[0]) held = false;
    for (bool& held : game.input->previous[0]) held = false;
  }
  // A bullet of kind 0 (radius 3) standing still at the given offset from the player.
  int BulletAt(float dx, float dy, int kind = 0) {
    // The last two arguments are the appearing and waiting times. Both are 0 here, so the bullet
    // is live and can touch the player in the very next update. Returns the bullet's slot.
    return bullets().SpawnBullet(kind, player().x + dx, player().y + dy, 0, 0, 0, 0);
  }
  // Whole frames of play, through the scene machine.
  void Frames(int count) {
    // Advances the game as a whole; tests that need just the player's own step call
    // player().Update instead.
    for (int i = 0; i < count; ++i) game.Update();
  }

  TempWorkFolder folder;
};

struct MoveCase {
  const char* keys;  // U, R, D, L held, F focused
  // In degrees with y growing downwards, so up is 270: its sine is -1 and y falls from 300 to
  // 295.5.
  int angle;         // -1: no move
  // 0 upright, 1 to the left, 2 to the right.
  int lean;
};

}  // namespace

TEST_F(PlayerTest, DirectionsGiveTheirAnglesAtBothSpeeds) {
  // Opposite keys do not simply cancel. Left and right together go right, and with up and down
  // both held beside a side key, up wins. Up and down alone give angle 0, a step to x = 324.5 with
  // no lean, which differs from the angle -1 of no keys.
  const MoveCase cases[] = {
      {"", -1, 0},    {"U", 270, 0},   {"R", 0, 0 + 2}, {"D", 90, 0},   {"L", 180, 1},
      {"UR", 315, 2}, {"UL", 225, 1},  {"RD", 45, 2},   {"DL", 135, 1}, {"UD", 0, 0},
      {"LR", 0, 2},   {"URD", 315, 2}, {"UDL", 225, 1}, {"RDL", 45, 2}, {"URDL", 315, 2},
      {"FL", 180, 1}, {"FUR", 315, 2}, {"FUD", 0, 0},
  };
  for (const MoveCase& c : cases) {
    ReleaseAll();
    player().x = 320;
    player().y = 300;
    std::string keys = c.keys;
    Hold(ButtonUp, keys.find('U') != std::string::npos);
    Hold(ButtonRight, keys.find('R') != std::string::npos);
    Hold(ButtonDown, keys.find('D') != std::string::npos);
    Hold(ButtonLeft, keys.find('L') != std::string::npos);
    bool focus = keys.find('F') != std::string::npos;
    Hold(ButtonFocus, focus);
    player().Update(game);
    // The speed is the length of the whole step, not of each axis: at 315 degrees unfocused, x
    // gains and y loses about 3.18, not 4.5.
    double speed = focus ? 2.0 : 4.5;
    double dx = c.angle < 0 ? 0 : std::cos(c.angle * kPi / 180) * speed;
    double dy = c.angle < 0 ? 0 : std::sin(c.angle * kPi / 180) * speed;
    EXPECT_NEAR(player().x, 320 + dx, 1e-4) << c.keys;
    EXPECT_NEAR(player().y, 300 + dy, 1e-4) << c.keys;
    EXPECT_EQ(player().lean, c.lean) << c.keys;
    EXPECT_EQ(player().focused, focus ? 1 : 0) << c.keys;
  }
}

TEST_F(PlayerTest, NoSteeringOrFocusWhileHit) {
  // A hit timer of 3 is a hit in progress, still short of the death it leads to. Both keys are
  // held, yet neither may take effect until the hit is over.
  player().invincibleFrames = 100;
  player().hitTimer = 3;
  Hold(ButtonFocus);
  Hold(ButtonLeft);
  player().Update(game);
  EXPECT_FLOAT_EQ(player().x, 320);
  EXPECT_EQ(player().focused, 0);
  EXPECT_EQ(player().lean, 0);
}

struct ClampCase {
  float x, y;
  int button;
  int dead;
  float expectedX, expectedY;
};

TEST_F(PlayerTest, FieldClampHoldsAlsoWhileDead) {
  // The player's centre stays within x 136 to 504 and y 24 to 456. From (137, 25) a step left
  // would reach 132.5 and is cut to 136, while y is left at 25. The two dead cases begin outside
  // the field and do not steer, so the clamp alone accounts for their new places.
  const ClampCase cases[] = {
      {136, 300, ButtonLeft, 0, 136, 300}, {504, 300, ButtonRight, 0, 504, 300},
      {320, 24, ButtonUp, 0, 320, 24},     {320, 456, ButtonDown, 0, 320, 456},
      {137, 25, ButtonLeft, 0, 136, 25},   {100, 10, ButtonRight, 1, 136, 24},
      {600, 470, ButtonLeft, 1, 504, 456},
  };
  for (const ClampCase& c : cases) {
    ReleaseAll();
    player().dead = c.dead;
    // Coming back would move the player to (320, 420) and hide what the clamp did.
    player().deathFrame = player().frameCounter;  // not yet time to come back
    player().x = c.x;
    player().y = c.y;
    Hold(c.button);
    player().Update(game);
    EXPECT_FLOAT_EQ(player().x, c.expectedX) << c.x << ", " << c.y;
    EXPECT_FLOAT_EQ(player().y, c.expectedY) << c.x << ", " << c.y;
  }
}

struct ContactCase {
  float distance;
  // 0 without a hit, 2 at the end of the update in which the hit lands.
  int hitTimer;
  int grazes;
};

TEST_F(PlayerTest, TouchingCirclesNeitherHitNorGraze) {
  // Kind 0 has radius 3: it hits closer than 3 + 2 and grazes closer than 3 + 16; touching the
  // hit circle is only a graze.
  const ContactCase cases[] = {
      {5.0f, 0, 1}, {4.9f, 2, 0}, {19.0f, 0, 0}, {18.9f, 0, 1}, {0.0f, 2, 0},
  };
  for (const ContactCase& c : cases) {
    // Leftovers would spoil the next distance: an old bullet could still touch the player, and a
    // hit timer still running would be read as a new hit.
    bullets().Reset();
    player().hitTimer = 0;
    game.grazeCount = 0;
    int slot = BulletAt(c.distance, 0);
    player().Update(game);
    EXPECT_EQ(player().hitTimer, c.hitTimer) << c.distance;
    EXPECT_EQ(game.grazeCount, c.grazes) << c.distance;
    EXPECT_EQ(bullets().slots[slot].grazed, c.grazes) << c.distance;
  }
}

TEST_F(PlayerTest, OnlyLiveBulletsTouchAndInvincibilityStopsAllContact) {
  bullets().SpawnBullet(0, 320, 300, 0, 0, 5, 0);  // appearing
  bullets().SpawnBullet(0, 320, 300, 0, 0, 0, 5);  // waiting
  player().Update(game);
  EXPECT_EQ(player().hitTimer, 0);
  EXPECT_EQ(game.grazeCount, 0);
  bullets().Reset();
  // One bullet lies on the player, one in the graze ring and the boss on top as well, so each kind
  // of contact would show if invincibility let it through.
  player().invincibleFrames = 10;
  BulletAt(0, 0);
  BulletAt(10, 0);
  game.boss->active = 1;
  game.boss->x = 320;
  game.boss->y = 300;
  player().Update(game);
  EXPECT_EQ(player().hitTimer, 0);
  EXPECT_EQ(game.grazeCount, 0);
}

TEST_F(PlayerTest, AGrazedBulletNeverCountsTwice) {
  int slot = BulletAt(10, 0);
  player().Update(game);
  EXPECT_EQ(game.grazeCount, 1);
  EXPECT_EQ(EffectStarts(EffectGraze), 1);
  // At 400 the bullet is 80 away, far beyond the graze distance of 19; at 330 it is back at 10.
  // The slot's grazed mark has to outlast the trip.
  bullets().slots[slot].x = 400;  // out of the graze circle and back in
  // Moves past the spacing between effect starts, so that a wrongly repeated graze sound would be
  // heard and counted, not held back.
  game.frameCount += 2;
  player().Update(game);
  bullets().slots[slot].x = 330;
  game.frameCount += 2;
  player().Update(game);
  EXPECT_EQ(game.grazeCount, 1);
  EXPECT_EQ(EffectStarts(EffectGraze), 1);
}

TEST_F(PlayerTest, AHitEndsTheBulletPassForThisFrame) {
  BulletAt(12, 0);   // slot 0: grazed before the hit
  BulletAt(1, 0);    // slot 1: the hit
  // At distance 12 this bullet would graze if it were tested. Slots are gone through in order, so
  // its unset mark shows that the pass stopped at slot 1.
  BulletAt(-12, 0);  // slot 2: not looked at this frame
  player().Update(game);
  EXPECT_EQ(player().hitTimer, 2);
  EXPECT_EQ(game.grazeCount, 1);
  EXPECT_EQ(bullets().slots[2].grazed, 0);
}

TEST_F(PlayerTest, ASecondHitWhileHitPlaysNoSecondMiss) {
  BulletAt(0, 0);
  Frames(1);
  EXPECT_EQ(player().hitTimer, 2);
  EXPECT_EQ(EffectStarts(EffectMiss), 1);
  game.boss->active = 1;  // the boss arrives on top of the player as well
  game.boss->x = 320;
  game.boss->y = 300;
  Frames(3);
  // The timer ran on from 2 by one for each update. A contact that restarted it would have put off
  // the death.
  EXPECT_EQ(player().hitTimer, 5);
  EXPECT_EQ(EffectStarts(EffectMiss), 1);
}

TEST_F(PlayerTest, DeathInTheEighthUpdateAndBackInTheThirtyFirst) {
  game.boss->noMiss = 1;
  int homing = game.item->SpawnItem(300, 100, 2, -3, 90);
  int drifting = game.item->SpawnItem(200, 100, 0, 2, 90);
  BulletAt(0, 0);
  bullets().SpawnBullet(0, 150, 100, 1, 0, 0, 40);  // still waiting: cleared all the same
  Frames(1);                                        // the hit
  ASSERT_EQ(player().hitTimer, 2);
  // These bring the hit timer from 2 to 9; the next update is the one that kills.
  Frames(7);
  EXPECT_EQ(player().dead, 0);
  EXPECT_EQ(game.lives, 2);
  Frames(1);  // the eighth update after the hit
  EXPECT_EQ(player().dead, 1);
  EXPECT_EQ(player().hitTimer, 0);
  // The countdown starts with the update after the death: 30 updates leave 270, and the one that
  // brings the player back takes it to 269.
  EXPECT_EQ(player().invincibleFrames, 300);
  // The wait before coming back is measured from this mark, not by a timer of its own.
  EXPECT_EQ(player().deathFrame, player().frameCounter);
  EXPECT_EQ(game.lives, 1);
  EXPECT_EQ(game.boss->noMiss, 0);
  EXPECT_EQ(bullets().CountActiveBullets(), 0);
  // Death lets go of an item that was homing and gives it a speed of 1.5; the drifting one keeps
  // its own 2.
  EXPECT_EQ(game.item->slots[homing].homing, 0);
  EXPECT_FLOAT_EQ(game.item->slots[homing].speed, 1.5f);
  EXPECT_FLOAT_EQ(game.item->slots[drifting].speed, 2.0f);

  Hold(ButtonLeft);  // the dead do not steer
  Frames(30);
  EXPECT_EQ(player().dead, 1);
  EXPECT_EQ(player().invincibleFrames, 270);
  EXPECT_FLOAT_EQ(player().x, 320);
  EXPECT_FLOAT_EQ(player().y, 300);
  ReleaseAll();
  Frames(1);  // the 31st: back at the bottom, 270 frames left as it returned
  EXPECT_EQ(player().dead, 0);
  EXPECT_FLOAT_EQ(player().x, 320);
  EXPECT_FLOAT_EQ(player().y, 420);
  EXPECT_EQ(player().invincibleFrames, 269);
  EXPECT_EQ(game.scene, ScenePlay);
}

TEST_F(PlayerTest, LastLifeLostOpensTheContinuePromptThirtyOneUpdatesLater) {
  game.lives = 0;
  BulletAt(0, 0);
  // The hit and the eight updates up to the death.
  Frames(9);
  ASSERT_EQ(player().dead, 1);
  // Below zero means no life is left. At 0 the player was still on the last one.
  EXPECT_EQ(game.lives, -1);
  Frames(30);
  EXPECT_EQ(game.scene, ScenePlay);
  Frames(1);
  EXPECT_EQ(game.scene, SceneContinue);
  // The player is already back in place when the prompt opens, so the scene change leaves no death
  // half finished.
  EXPECT_EQ(player().dead, 0);
  EXPECT_FLOAT_EQ(player().x, 320);
  EXPECT_FLOAT_EQ(player().y, 420);
}

TEST_F(PlayerTest, TheContinuePromptWinsOverAPauseInTheSameUpdate) {
  game.lives = -1;
  player().dead = 1;
  // The update below makes it 31 updates since the death, the moment of return, with the pause key
  // newly pressed in that same update.
  player().deathFrame = player().frameCounter - 30;
  Hold(ButtonPause);
  player().Update(game);
  EXPECT_EQ(game.scene, SceneContinue);
  EXPECT_EQ(player().dead, 0);
  EXPECT_EQ(EffectStarts(EffectPause), 0);
}

TEST_F(PlayerTest, PauseOpensOnlyOnANewPress) {
  Hold(ButtonPause);
  // Held now and in the update before is an old press; clearing the previous state turns the same
  // held key into a new one.
  game.input->previous[0][ButtonPause] = true;
  player().Update(game);
  EXPECT_EQ(game.scene, ScenePlay);
  game.input->previous[0][ButtonPause] = false;
  player().Update(game);
  EXPECT_EQ(game.scene, ScenePause);
  EXPECT_EQ(EffectStarts(EffectPause), 1);
}

TEST_F(PlayerTest, FullSparksStillCountTheGrazeAndDrawNoRandomNumber) {
  BulletAt(10, 0);
  // Every slot is taken, with life enough that none runs out and frees itself during the update.
  for (unsigned char& active : player().sparks.active) active = 1;
  for (int& life : player().sparks.life) life = 100;
  // Both draws start from the same seed, so they agree if Update took nothing from the sequence in
  // between.
  SeedRandom(5);
  player().Update(game);
  EXPECT_EQ(game.grazeCount, 1);
  EXPECT_EQ(EffectStarts(EffectGraze), 1);
  int next = RandomInt(359);
  SeedRandom(5);
  EXPECT_EQ(next, RandomInt(359));  // no spark, so no angle was drawn
}

TEST_F(PlayerTest, AGrazeThrowsASparkFromThePlayer) {
  BulletAt(10, 0);
  player().sparks.active[0] = 1;
  player().sparks.life[0] = 100;
  SeedRandom(5);
  // Looks ahead at the angle the spark will draw, then seeds again so that Update draws the same
  // number.
  int angle = RandomInt(359);
  SeedRandom(5);
  player().Update(game);
  // Slot 1 was the first free one; it has already made its first move.
  const GrazeSparks& sparks = player().sparks;
  EXPECT_EQ(sparks.active[1], 1);
  EXPECT_EQ(sparks.angle[1], angle);
  EXPECT_EQ(sparks.life[1], 7);
  EXPECT_NEAR(sparks.x[1], 320 + 4 * std::cos(angle * kPi / 180), 1e-4);
  EXPECT_NEAR(sparks.y[1], 300 + 4 * std::sin(angle * kPi / 180), 1e-4);
  // This update and the six after it use up the remaining life of 7. The bullet is already marked
  // as grazed, so no new spark takes the slot meanwhile.
  player().Update(game);
  for (int i = 0; i < 6; ++i) player().Update(game);
  EXPECT_EQ(sparks.active[1], 0);
}

struct BodyCase {
  const char* what;
  bool boss;
  int focused;
  float distance;
  bool hit;
};

TEST_F(PlayerTest, BossAndFamiliarsHitByHalfTheirSize) {
  // Boss size 32: 16 + 2; familiar size 24: 12 + 2.
  const BodyCase cases[] = {
      {"boss touching", true, 0, 18.0f, false},
      {"boss", true, 0, 17.9f, true},
      {"boss while focused", true, 1, 17.9f, true},
      {"familiar touching", false, 0, 14.0f, false},
      {"familiar", false, 0, 13.9f, true},
      {"familiar while focused", false, 1, 0.0f, false},
  };
  for (const BodyCase& c : cases) {
    ReleaseAll();
    // Besides blurring the result, a timer left from the last case would make the player ignore
    // the focus key, and the focused cases would test nothing.
    player().hitTimer = 0;
    // The boss is moved near the player in the familiar cases too. At 13.9 or 14 she is within her
    // own reach of 18, so she must be inactive there.
    game.boss->active = c.boss ? 1 : 0;
    game.boss->size = 32;
    game.boss->x = 320 + c.distance;
    game.boss->y = 300;
    game.maho->ClearFamiliars();
    game.maho->size = 24;
    if (!c.boss) {
      // A slot well past the first, so a search that stopped early would miss it.
      FamiliarSlot& familiar = game.maho->slots[40];
      familiar.active = 1;
      familiar.x = 320;
      familiar.y = 300 + c.distance;
    }
    Hold(ButtonFocus, c.focused != 0);
    player().Update(game);
    EXPECT_EQ(player().hitTimer != 0, c.hit) << c.what;
  }
}

TEST_F(PlayerTest, AnimationSwingsThroughItsThreeColumns) {
  std::vector<int> columns;
  // Lines the counter up with the loop, so that each tenth update is where the column changes.
  player().frameCounter = 0;
  for (int frame = 1; frame <= 60; ++frame) {
    player().Update(game);
    if (frame % 10 == 0) columns.push_back(player().animFrame);
  }
  // The columns go back and forth, not round: after 2 comes 1 and then 0, a full swing in 40
  // updates.
  EXPECT_EQ(columns, (std::vector<int>{1, 2, 1, 0, 1, 2}));
}

TEST_F(PlayerTest, ResetPlayerStartsAGame) {
  // Each field gets a value a new game must not keep, so a reset that skipped one would show.
  player().dead = 1;
  player().hitTimer = 4;
  player().frameCounter = 77;
  player().animFrame = 2;
  player().animStep = -1;
  player().normalSpeed = 1;
  game.lives = -1;
  game.grazeCount = 40;
  game.initialLives = 3;
  player().ResetPlayer(game);
  EXPECT_FLOAT_EQ(player().x, 320);
  EXPECT_FLOAT_EQ(player().y, 420);
  EXPECT_EQ(player().dead, 0);
  EXPECT_EQ(player().hitTimer, 0);
  EXPECT_EQ(player().frameCounter, 0);
  EXPECT_EQ(player().animFrame, 0);
  EXPECT_EQ(player().animStep, 1);
  EXPECT_EQ(player().invincibleFrames, 270);
  EXPECT_FLOAT_EQ(player().normalSpeed, 4.5f);
  EXPECT_EQ(game.lives, 3);
  EXPECT_EQ(game.grazeCount, 0);
}

TEST_F(PlayerTest, DrawShowsTheBurstWhileDead) {
  player().dead = 1;
  // Six updates since the death, 50 - 44, take 48 off the full blend of 255, eight for each.
  player().frameCounter = 50;
  player().deathFrame = 44;
  // Positions are cut to whole pixels, not rounded: 200.8 is drawn at 200.
  player().x = 200.8f;
  player().y = 100.4f;
  platform.draws.clear();
  player().Draw(game);
  // The burst stands in for the body, which is not drawn while the player is dead.
  ASSERT_EQ(platform.draws.size(), 1u);
  const DrawCall& burst = platform.draws[0];
  EXPECT_EQ(burst.image, player().burstImage);
  EXPECT_EQ(burst.x, 200);
  EXPECT_EQ(burst.y, 100);
  EXPECT_EQ(burst.blendMode, kBlendAlpha);
  EXPECT_EQ(burst.blendValue, 255 - 48);
  EXPECT_DOUBLE_EQ(burst.scale, 2.0);
  EXPECT_EQ(platform.blendMode, kBlendNone);
}

TEST_F(PlayerTest, DrawBlinksTheInvinciblePlayerInsideItsBarrier) {
  // 256 at the peak, which the platform clamps to 255.
  const int blink[12] = {64, 96, 128, 160, 192, 224, 255, 224, 192, 160, 128, 96};
  player().invincibleFrames = 150;
  player().frameCounter = 30;
  player().lean = 2;
  player().animFrame = 1;
  player().focused = 1;
  player().sparks.active[3] = 1;
  player().sparks.x[3] = 330.7f;
  player().sparks.y[3] = 290.2f;
  for (int k = 0; k < 12; ++k) {
    // 240 is a multiple of 12, so k is the place in the blink: 64 at 0, 32 more a step up to the
    // peak at 6, then down again.
    game.frameCount = 240 + k;
    platform.draws.clear();
    player().Draw(game);
    // In drawing order: barrier, body, spark, hit marker.
    ASSERT_EQ(platform.draws.size(), 4u);
    const DrawCall& barrier = platform.draws[0];
    EXPECT_EQ(barrier.image, player().barrierImage);
    EXPECT_EQ(barrier.blendValue, 127);
    EXPECT_DOUBLE_EQ(barrier.scale, 0.5);
    EXPECT_NEAR(barrier.angle, 30 * kPi / 180, 1e-12);
    const DrawCall& body = platform.draws[1];
    // Lean 2 with column 1 picks this cell, cut from the second column and third row of the
    // player's sheet.
    EXPECT_EQ(body.image, player().bodyCells[31]);
    EXPECT_EQ(body.blendMode, kBlendAlpha);
    EXPECT_EQ(body.blendValue, blink[k]) << k;
    const DrawCall& spark = platform.draws[2];
    EXPECT_EQ(spark.op, DrawOp::Point);
    EXPECT_EQ(spark.x, 330);
    EXPECT_EQ(spark.y, 290);
    EXPECT_EQ(spark.colour, PackColor(255, 255, 255));
    const DrawCall& marker = platform.draws[3];
    EXPECT_EQ(marker.image, player().hitMarker);
    EXPECT_NEAR(marker.angle, 30 * kPi / 180, 1e-12);
  }
  player().invincibleFrames = 0;
  player().focused = 0;
  platform.draws.clear();
  player().Draw(game);
  // The barrier goes with the invincibility and the marker with the focus. The body, now
  // unblended, and the spark remain, since drawing does not age sparks.
  ASSERT_EQ(platform.draws.size(), 2u);
  EXPECT_EQ(platform.draws[0].blendMode, kBlendNone);
  EXPECT_EQ(platform.blendMode, kBlendNone);
}

// The drawing tests compare image handles, so a cell cut from the wrong place would pass them;
// here the sheet and the rectangle behind a handle are checked.
TEST_F(PlayerTest, CellsAreCutFromThePlayerAndOtherSheets) {
  const RecordingBackend::ImageInfo* cell = platform.Image(player().bodyCells[31]);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->path, "zelvor\\player.tga");
  EXPECT_EQ(cell->x, 32);
  EXPECT_EQ(cell->y, 96);
  EXPECT_EQ(cell->width, 32);
  EXPECT_EQ(cell->height, 48);
  const RecordingBackend::ImageInfo* barrier = platform.Image(player().barrierImage);
  ASSERT_NE(barrier, nullptr);
  EXPECT_EQ(barrier->path, "zelvor\\other.tga");
  EXPECT_EQ(barrier->x, 224);
  EXPECT_EQ(barrier->width, 192);
}
