/*
 * Runs the boss from her entry to her death, one Update a frame, and draws her without changing
 * any state. Each Update lets the current attack act first, and it may call BeginSpell or
 * MoveBossTo; then the boss moves, hit points and timer are tested, and attackFrame advances. A
 * spell that is emptied or runs out of time passes through EndAttack to the next attack. When
 * attacksLeft reaches zero, deathFrame takes over and the attacks stop. StartBoss sets all this
 * going: while active is zero, Update and Draw return at once.
 */
#include "boss/boss.h"

#include <cmath>

#include "audio/sound.h"
#include "boss/attacks.h"
#include "boss/maho.h"
#include "bullets/bullet.h"
#include "core/helpers.h"
#include "core/portable_math.h"
#include "game/game_context.h"

namespace {
constexpr int kDeathFrames = 120;
// A sixtieth of a second, as the timer has always counted it.
constexpr double kTimerStep = 0.016666666;
constexpr float kHomeX = 320.0f, kHomeY = 128.0f;
constexpr int kGlideHomeFrames = 50;

// The sheet's body row for the boss's present movement: front, leaning left or leaning right.
int BodyRow(const Boss& boss) {
  if (boss.moveFrames == 0 || !(boss.speed > 0.2f)) return 0;
  // The remainder keeps its sign, and MoveBossTo yields angles from -180 to 180, so left has two
  // ranges: -135 leans left just as 225 does.
  int heading = static_cast<int>(boss.angle) % 360;
  if (heading == 90 || heading == 270) return 0;
  if ((heading > 90 && heading < 270) || (heading > -270 && heading < -90)) return 1;
  return 2;
}
}  // namespace

Boss::Boss(GameContext& game) : game_(&game) {
  // The array has no initialiser of its own, so this keeps Draw and the destructor from reading an
  // indeterminate handle.
  for (ImageHandle& cell : cellImages) cell = -1;
  LoadImageCells("zelvor\\boss.tga", kBossCells, 15, 12, 64, 64, cellImages);
  flashImage = CutSubImage(0, 352, 32, 32, game.otherSheet);
  circleImage = CutSubImage(224, 96, 192, 192, game.otherSheet);
  size = 32;
  active = 0;
  invulnerable = 1;
  cutInTimer = 0;
  spellNumber = 0;
  animFrame = 0;
  animStep = 1;
}

Boss::~Boss() {
  for (ImageHandle cell : cellImages) ReleaseImage(cell);
  ReleaseImage(flashImage);
  ReleaseImage(circleImage);
}

void Boss::StartBoss(float startSpeed, float startAngle) {
  x = 320.0f;
  y = 16.0f;
  speed = startSpeed;
  angle = startAngle;
  // The entry lasts 64 frames at the caller's speed: 1.75 at angle 90 would cover 112 pixels, from
  // y 16 to 128.
  moveFrames = 64;
  maxHitPoints = 1000;
  // Anything above zero will do until BeginSpell sets the real value; zero would count as a
  // capture in the next Update.
  hitPoints = 1;
  attackIndex = 0;
  attackFrame = 0;
  spellActive = 0;
  spellNumber = 0;
  deathFrame = 0;
  cutInTimer = 0;
  timer = 99.0f;
  active = 1;
  invulnerable = 1;
  size = 32;
  attacksLeft = 5;
  for (int& value : attackScratch) value = 0;
}

void Boss::BeginSpell(int number, int spellHitPoints) {
  game_->maho->ClearFamiliars();
  spellNumber = number;
  timer = 999.0f;
  hitPoints = spellHitPoints;
  maxHitPoints = spellHitPoints;
  spellActive = 1;
  cutInTimer = 180;
  invulnerable = 0;
  noMiss = 1;
  game_->sound->PlayEffect(EffectCutIn);
}

// Turns a target into a heading and a speed that Update applies once a frame. From (320, 128) to
// (320, 240) in 60 frames gives angle 90 and speed 1.87. A count of zero or less stops the glide
// and avoids the division.
void Boss::MoveBossTo(float targetX, float targetY, int frames) {
  if (frames <= 0) {
    moveFrames = 0;
    return;
  }
  double dx = static_cast<double>(targetX) - x;
  double dy = static_cast<double>(targetY) - y;
  angle = static_cast<float>(PortableAtan2(dy, dx) * 180.0 / kPi);
  speed = static_cast<float>(std::sqrt(dx * dx + dy * dy) / frames);
  moveFrames = frames;
}

void Boss::ResetToIdle() {
  active = 0;
  invulnerable = 1;
  cutInTimer = 0;
  spellNumber = 0;
  animFrame = 0;
  animStep = 1;
}

// The common end of an attack, whether captured or timed out: the next one starts after two
// quiet seconds, with the boss gliding home.
void Boss::EndAttack() {
  spellActive = 0;
  spellNumber = 0;
  timer = 99.0f;
  game_->maho->ClearFamiliars();
  ++attackIndex;
  invulnerable = 1;
  // Update still adds one in the same call, so the next attack first runs at frame 1.
  attackFrame = 0;
}

void Boss::Update(GameContext& game) {
  if (active == 0) return;

  if (deathFrame != 0) {
    if (deathFrame >= kDeathFrames) {
      game.sound->PlayEffect(EffectDeadBoss);
      active = 0;
    } else {
      ++deathFrame;
      if (deathFrame % 10 == 0) streakAngle = RandomInt(359);
    }
    return;
  }

  RunBossAttack(*this, game);

  if (moveFrames != 0) {
    float radians = ToRadians(angle);
    x += CosF(radians) * speed;
    y += SinF(radians) * speed;
    --moveFrames;
  }

  // A capture is tested before the timeout, so a spell emptied in its last frame still counts
  // as captured.
  if (hitPoints <= 0) {
    if (spellActive != 0 && noMiss != 0) game.sound->PlayEffect(EffectBonus);
    // Counted before EndAttack, which clears spellActive.
    if (spellActive != 0) --attacksLeft;
    game.bullet->ClearAllBulletsToItems(game);
    EndAttack();
    hitPoints = 1;
    MoveBossTo(kHomeX, kHomeY, kGlideHomeFrames);
  }
  // After a capture the timer is back at 99, so one frame cannot end two attacks.
  if (timer < 0.0f) {
    if (spellActive != 0) --attacksLeft;
    game.bullet->ClearAllBullets();
    EndAttack();
    MoveBossTo(kHomeX, kHomeY, kGlideHomeFrames);
  }

  // The next Update takes the death branch above, so the glide home just set is never flown and
  // she dies where she is.
  if (attacksLeft <= 0) ++deathFrame;

  if (attackFrame % 10 == 0) {
    animFrame += animStep;
    // The frame swings 0, 1, 2, 1, 0, changing every ten frames.
    if (animFrame >= 2 || animFrame <= 0) animStep = -animStep;
  }

  ++attackFrame;
  if (timer >= 0.0f) {
    previousTimer = timer;
    timer = static_cast<float>(timer - kTimerStep);
    // One tick at each whole second of the last ten.
    if (timer < 10.0f && static_cast<int>(timer) != static_cast<int>(previousTimer)) {
      game.sound->PlayEffect(EffectTimeout);
    }
  }

  if (cutInTimer != 0) --cutInTimer;
}

void Boss::Draw(GameContext&) {
  if (active == 0) return;

  if (spellNumber != 0) {
    SetBlend(kBlendAlpha, 127);
    // The circle shrinks with the time left, from about 20 times its size at 999 to 10 times at
    // 500, and turns one degree a frame.
    DrawImageRotated(static_cast<int>(x), static_cast<int>(y), timer / 50.0,
                     ToRadians(static_cast<float>(attackFrame)), circleImage, 1);
    SetBlend(kBlendNone, 255);
  }

  int cell = 15 * BodyRow(*this) + animFrame;
  if (cell >= 0 && cell < kBossCells) {
    DrawImageRotated(static_cast<int>(x), static_cast<int>(y), 1.0, 0.0, cellImages[cell], 1);
  }

  if (deathFrame >= 90) {
    // Fades from 255 at frame 90 to 15 at frame 120, while the scale grows from 3 to 4.
    SetBlend(kBlendAlpha, 255 - (deathFrame - 90) * 8);
    DrawImageRotated(static_cast<int>(x), static_cast<int>(y), deathFrame / 30.0, 0.0, flashImage,
                     1);
    SetBlend(kBlendNone, 255);
  }

  if (deathFrame != 0) {
    // A streak that stretches from a short diamond into a long line over every ten frames.
    double step = deathFrame % 10;
    // At step 5 with angle 0, across is 32 and along 96, which makes a quad about 192 long and 45
    // wide.
    double across = (10.0 - step) * 6.4;
    double along = step * 19.2;
    double r = streakAngle * kPi / 180.0;
    double quarter = 45.0 * kPi / 180.0;
    double px = x + across * PortableCos(r + quarter), py = y + across * PortableSin(r + quarter);
    double qx = x + across * PortableCos(r - quarter), qy = y + across * PortableSin(r - quarter);
    double ox = along * PortableCos(r), oy = along * PortableSin(r);
    SetBlend(kBlendAlpha, 127);
    DrawImageQuad(static_cast<int>(px + ox), static_cast<int>(py + oy), static_cast<int>(qx + ox),
                  static_cast<int>(qy + oy), static_cast<int>(qx - ox), static_cast<int>(qy - oy),
                  static_cast<int>(px - ox), static_cast<int>(py - oy), flashImage, 1);
    SetBlend(kBlendNone, 255);
  }
}
