#include "player/player.h"

#include <algorithm>

#include "audio/sound.h"
#include "boss/boss.h"
#include "boss/maho.h"
#include "bullets/bullet.h"
#include "core/helpers.h"
#include "game/game_context.h"
#include "input/input.h"
#include "items/item.h"

namespace {

// The heading of a direction mask (1 up, 2 right, 4 down, 8 left). Three or four keys take the
// first diagonal that matches; opposite keys alone cancel out to a move to the right.
int MoveAngle(int mask) {
  switch (mask) {
    case 1:
      return 270;
    case 2:
      return 0;
    case 4:
      return 90;
    case 8:
      return 180;
    default:
      break;
  }
  if ((mask & 3) == 3) return 315;
  if ((mask & 9) == 9) return 225;
  if ((mask & 6) == 6) return 45;
  if ((mask & 12) == 12) return 135;
  return 0;
}

double DegreesToRadians(double degrees) { return degrees / 180.0 * kPi; }

}  // namespace

Player::Player(GameContext& game) {
  for (int i = 0; i < 45; ++i) {
    bodyCells[i] = CutSubImage((i % 15) * 32, (i / 15) * 48, 32, 48, game.playerSheet);
  }
  hitMarker = CutSubImage(480, 0, 8, 8, game.playerSheet);
  burstImage = CutSubImage(0, 352, 32, 32, game.otherSheet);
  barrierImage = CutSubImage(224, 96, 192, 192, game.otherSheet);
  ResetPlayer(game);
}

Player::~Player() {
  for (ImageHandle cell : bodyCells) ReleaseImage(cell);
  ReleaseImage(hitMarker);
  ReleaseImage(burstImage);
  ReleaseImage(barrierImage);
}

void Player::ResetPlayer(GameContext& game) {
  x = 320.0f;
  y = 420.0f;
  animFrame = 0;
  animStep = 1;
  lean = 0;
  focused = 0;
  dead = 0;
  hitTimer = 0;
  frameCounter = 0;
  cellWidth = 32.0f;
  cellHeight = 48.0f;
  invincibleFrames = 270;
  game.lives = game.initialLives;
  game.grazeCount = 0;
  normalSpeed = 4.5f;
  focusedSpeed = 2.0f;
  hitRadius = 2;
  grazeRadius = 16;
  collectLineY = 128.0f;
  deathDelay = 10;
}

void Player::Steer(const Input& input) {
  focused = input.IsHeld(ButtonFocus) && hitTimer == 0 ? 1 : 0;
  if (hitTimer != 0) return;
  int mask = 0;
  if (input.IsHeld(ButtonLeft)) {
    mask = 8;
    lean = 1;
  }
  if (input.IsHeld(ButtonRight)) {
    mask += 2;
    lean = 2;
  }
  if (input.IsHeld(ButtonUp)) mask += 1;
  if (input.IsHeld(ButtonDown)) mask += 4;
  if (mask == 0) return;
  float radians = ToRadians(static_cast<float>(MoveAngle(mask)));
  float speed = focused ? focusedSpeed : normalSpeed;
  x += CosF(radians) * speed;
  y += SinF(radians) * speed;
}

void Player::TakeHit(GameContext& game) {
  // A second hit before the death changes nothing.
  if (hitTimer != 0) return;
  hitTimer = 1;
  game.sound->PlayEffect(EffectMiss);
}

void Player::Graze(GameContext& game, BulletSlot& bullet) {
  game.sound->PlayEffect(EffectGraze);
  ++game.grazeCount;
  bullet.grazed = 1;
  for (int i = 0; i < kGrazeSparks; ++i) {
    if (sparks.active[i]) continue;
    sparks.x[i] = x;
    sparks.y[i] = y;
    sparks.angle[i] = RandomInt(359);
    sparks.life[i] = 8;
    sparks.active[i] = 1;
    break;
  }
}

void Player::TestContacts(GameContext& game) {
  Bullet& pool = *game.bullet;
  const int reachRadius = std::max(hitRadius, grazeRadius);
  for (BulletSlot& bullet : pool.slots) {
    if (!bullet.active || bullet.delay > 0 || bullet.appearTimer > 0) continue;
    int radius = BulletKindInfo(bullet.kind).radius;
    // Most bullets are beyond both circles: one test with the larger circle rules them out.
    if (!CirclesOverlap(radius, reachRadius, bullet.x, bullet.y, x, y)) continue;
    if (CirclesOverlap(radius, hitRadius, bullet.x, bullet.y, x, y)) {
      // The rest of the pool waits for the next frame.
      TakeHit(game);
      break;
    }
    if (!bullet.grazed && CirclesOverlap(radius, grazeRadius, bullet.x, bullet.y, x, y)) {
      Graze(game, bullet);
    }
  }

  const Boss& boss = *game.boss;
  if (boss.active && CirclesOverlap(boss.size / 2, hitRadius, boss.x, boss.y, x, y)) {
    TakeHit(game);
  }

  // Familiars can be slipped through while focused.
  if (focused == 0) {
    const Maho& maho = *game.maho;
    for (const FamiliarSlot& familiar : maho.slots) {
      if (familiar.active &&
          CirclesOverlap(maho.size / 2, hitRadius, familiar.x, familiar.y, x, y)) {
        TakeHit(game);
        break;
      }
    }
  }
}

void Player::Die(GameContext& game) {
  hitTimer = 0;
  game.boss->noMiss = 0;
  game.bullet->ClearAllBullets();
  --game.lives;
  game.item->StopHomingItems();
  dead = 1;
  deathFrame = frameCounter;
  invincibleFrames = 300;
}

void Player::MoveSparks() {
  for (int i = 0; i < kGrazeSparks; ++i) {
    if (!sparks.active[i]) continue;
    float radians = ToRadians(static_cast<float>(sparks.angle[i]));
    sparks.x[i] += CosF(radians) * 4.0f;
    sparks.y[i] += SinF(radians) * 4.0f;
    --sparks.life[i];
    if (sparks.life[i] <= 0) sparks.active[i] = 0;
  }
}

void Player::Update(GameContext& game) {
  lean = 0;
  if (dead == 0) Steer(*game.input);

  // The field's edge, less a margin; it holds while dead too.
  if (x < 136.0f) x = 136.0f;
  if (y < 24.0f) y = 24.0f;
  if (x > 504.0f) x = 504.0f;
  if (y > 456.0f) y = 456.0f;

  if (dead == 0 && invincibleFrames == 0) TestContacts(game);

  if (dead == 1 && frameCounter - 30 >= deathFrame) {
    // A scene change made earlier in this update (the stage's return to the title) wins.
    if (game.lives < 0 && game.scene == ScenePlay) game.ChangeScene(SceneContinue);
    dead = 0;
    x = 320.0f;
    y = 420.0f;
  }

  ++frameCounter;
  if (invincibleFrames != 0) --invincibleFrames;
  if (hitTimer != 0) ++hitTimer;

  if (hitTimer >= deathDelay) Die(game);

  MoveSparks();

  if (frameCounter % 10 == 0) {
    animFrame += animStep;
    if (animFrame >= 2 || animFrame <= 0) animStep = -animStep;
  }

  // Only while still in play: the pause must not replace a return to the title or a continue
  // prompt opened earlier in this update, or resuming it would strand the game in play.
  if (game.scene == ScenePlay && game.input->IsNewlyPressed(ButtonPause)) {
    game.sound->PlayEffect(EffectPause);
    game.ChangeScene(ScenePause);
  }
}

void Player::Draw(GameContext& game) {
  SetBlend(kBlendNone, 255);
  int drawX = static_cast<int>(x);
  int drawY = static_cast<int>(y);
  if (dead == 1) {
    // The burst grows and fades over the half second before the player comes back.
    int t = frameCounter - deathFrame;
    SetBlend(kBlendAlpha, 255 - 8 * t);
    DrawImageRotated(drawX, drawY, t / 3.0, 0.0, burstImage, 1, 0);
    SetBlend(kBlendNone, 255);
    return;
  }
  if (invincibleFrames != 0) {
    SetBlend(kBlendAlpha, 127);
    DrawImageRotated(drawX, drawY, invincibleFrames / 300.0, DegreesToRadians(frameCounter),
                     barrierImage, 1, 0);
    // The invincible player blinks over twelve frames.
    int k = game.frameCount % 12;
    SetBlend(kBlendAlpha, 32 * std::min(k + 2, 14 - k));
  }
  int cell = std::clamp(15 * lean + animFrame, 0, 44);
  DrawImageRotated(drawX, drawY, 1.0, 0.0, bodyCells[cell], 1, 0);
  for (int i = 0; i < kGrazeSparks; ++i) {
    if (!sparks.active[i]) continue;
    DrawPoint(static_cast<int>(sparks.x[i]), static_cast<int>(sparks.y[i]),
              PackColor(255, 255, 255));
  }
  if (focused == 1) {
    DrawImageRotated(drawX, drawY, 1.0, DegreesToRadians(frameCounter), hitMarker, 1, 0);
  }
  SetBlend(kBlendNone, 255);
}
