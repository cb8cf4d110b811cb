#include "bullets/bullet.h"

#include <algorithm>
#include <cmath>

#include "core/helpers.h"
#include "core/portable_math.h"
#include "game/game_context.h"
#include "items/item.h"
#include "player/player.h"

namespace {

// A clear takes every bullet closer than 1001 pixels to the screen centre: all of them in play.
constexpr double kClearRadiusSquared = 1002001.0;

bool InClearRange(const BulletSlot& bullet) {
  double dx = static_cast<double>(bullet.x) - 320.0;
  double dy = static_cast<double>(bullet.y) - 240.0;
  return dx * dx + dy * dy < kClearRadiusSquared;
}

bool InPool(int slot) { return slot >= 0 && slot < kBulletSlots; }

}  // namespace

Bullet::Bullet() {
  for (float& angle : heading_.angle) angle = std::nanf("");
  sheet = LoadImageFile("zelvor\\bullet.tga");
  for (int kind = 0; kind < kBulletCells; ++kind) {
    const BulletKind& info = BulletKindInfo(kind);
    cells[kind] = CutSubImage(info.x, info.y, info.width, info.height, sheet);
  }
  // The cut cells outlive the sheet.
  ReleaseImage(sheet);
  sheet = -1;
}

Bullet::~Bullet() {
  for (ImageHandle cell : cells) ReleaseImage(cell);
}

int Bullet::SpawnBullet(int kind, float x, float y, float speed, float angle, int appearFrames,
                        int delayFrames) {
  for (int i = 0; i < kBulletSlots; ++i) {
    BulletSlot& bullet = slots[i];
    if (bullet.active) continue;
    bullet.kind = kind;
    bullet.x = x;
    bullet.y = y;
    bullet.speed = speed;
    bullet.angle = angle;
    bullet.appearTimer = appearFrames;
    bullet.delay = delayFrames;
    bullet.accel = 0.0f;
    bullet.angularSpeed = 0.0f;
    bullet.age = 0;
    bullet.grazed = 0;
    bullet.stepCount = 0;
    bullet.active = 1;
    bullet.fixedAngle = BulletKindInfo(kind).fixedAngle ? 1 : 0;
    bullet.fixedDrawAngle = 0.0f;
    // No heading compares equal to NaN: the first motion computes its cosine and sine.
    heading_.angle[i] = std::nanf("");
    return i;
  }
  return -1;
}

bool Bullet::AddBulletStep(int slot, int frame, float x, float y, float speed, float accel,
                           float angle, float angularSpeed) {
  // A failed spawn hands in -1: nothing to attach to.
  if (!InPool(slot) || !slots[slot].active) return false;
  BulletSlot& bullet = slots[slot];
  BulletSteps& table = steps[slot];
  int index = bullet.stepCount;
  table.frame[index] = frame;
  table.x[index] = x;
  table.y[index] = y;
  table.speed[index] = speed;
  table.angle[index] = angle;
  table.accel[index] = accel;
  table.angularSpeed[index] = angularSpeed;
  ++bullet.stepCount;
  // A bullet keeps at most 15 steps in play; the 16th takes it off the field.
  if (bullet.stepCount >= kMaxBulletSteps) bullet.active = 0;
  return true;
}

void Bullet::SpawnBulletRing(float x, float y, float speed, float angle, int count, int kind,
                             int delayFrames, int appearFrames) {
  if (count <= 0) return;
  double spacing = 360.0 / count;
  for (int i = 0; i < count; ++i) {
    float heading = static_cast<float>(angle + i * spacing);
    // One flash for the whole ring; the others wait it out so that all start together.
    if (i == 0) {
      SpawnBullet(kind, x, y, speed, heading, appearFrames, delayFrames);
    } else {
      SpawnBullet(kind, x, y, speed, heading, 0, delayFrames + appearFrames);
    }
  }
}

int Bullet::ClearAllBullets() {
  int cleared = 0;
  for (BulletSlot& bullet : slots) {
    if (bullet.active && InClearRange(bullet)) {
      bullet.active = 0;
      ++cleared;
    }
  }
  return cleared;
}

int Bullet::ClearAllBulletsToItems(GameContext& game) {
  int cleared = 0;
  for (BulletSlot& bullet : slots) {
    if (bullet.active && InClearRange(bullet)) {
      bullet.active = 0;
      ++cleared;
      // A full item pool loses the item; the bullet goes anyway.
      game.item->SpawnItem(bullet.x, bullet.y, 2, -3, 90);
    }
  }
  return cleared;
}

float Bullet::BulletAimAngle(int slot) const { return InPool(slot) ? slots[slot].angle : 0.0f; }

int Bullet::CountActiveBullets() const {
  int count = 0;
  for (const BulletSlot& bullet : slots) count += bullet.active ? 1 : 0;
  return count;
}

bool Bullet::IsLive(int slot) const {
  if (!InPool(slot)) return false;
  const BulletSlot& bullet = slots[slot];
  return bullet.active && bullet.delay <= 0 && bullet.appearTimer <= 0;
}

void Bullet::Reset() {
  for (BulletSlot& bullet : slots) bullet.active = 0;
}

void Bullet::ApplySteps(int slot, float playerX, float playerY) {
  BulletSlot& bullet = slots[slot];
  const BulletSteps& table = steps[slot];
  int count = std::min(bullet.stepCount, kMaxBulletSteps);
  for (int s = 0; s < count; ++s) {
    if (table.frame[s] != bullet.age) continue;
    if (table.x[s] != kStepKeep) bullet.x = table.x[s];
    if (table.y[s] != kStepKeep) bullet.y = table.y[s];
    if (table.speed[s] != kStepKeep) bullet.speed = table.speed[s];
    if (table.angle[s] == kStepAimAtPlayer) {
      // Aimed once, from where the step has just put the bullet; it does not keep tracking.
      bullet.angle = AimDegrees(bullet.x, bullet.y, playerX, playerY);
    } else if (table.angle[s] != kStepKeep) {
      bullet.angle = table.angle[s];
    }
    if (table.accel[s] != kStepKeep) bullet.accel = table.accel[s];
    if (table.angularSpeed[s] != kStepKeep) bullet.angularSpeed = table.angularSpeed[s];
  }
}

void Bullet::Update(GameContext& game) {
  const float playerX = game.player->x;
  const float playerY = game.player->y;
  for (int i = 0; i < kBulletSlots; ++i) {
    BulletSlot& bullet = slots[i];
    if (!bullet.active) continue;
    // Waiting and appearing bullets stand still and do not age.
    if (bullet.delay > 0 || bullet.appearTimer > 0) {
      if (bullet.delay > 0) {
        --bullet.delay;
      } else {
        --bullet.appearTimer;
      }
      continue;
    }
    if (bullet.stepCount > 0) ApplySteps(i, playerX, playerY);
    bullet.speed += bullet.accel;
    bullet.angle += bullet.angularSpeed;
    if (bullet.angle != heading_.angle[i]) {
      // The radians are rounded to float before the cosine and sine are taken.
      double radians = ToRadians(bullet.angle);
      heading_.angle[i] = bullet.angle;
      heading_.cos[i] = static_cast<float>(PortableCos(radians));
      heading_.sin[i] = static_cast<float>(PortableSin(radians));
    }
    bullet.x += heading_.cos[i] * bullet.speed;
    bullet.y += heading_.sin[i] * bullet.speed;
    // Screen bounds, not the field's: bullets may swing wide and come back.
    if (bullet.x < -64.0f || bullet.y < -64.0f || bullet.x > 576.0f || bullet.y > 528.0f) {
      bullet.active = 0;
    }
    ++bullet.age;
  }
}

void Bullet::Draw(GameContext&) {
  SetSmoothScaling(1);
  for (const BulletSlot& bullet : slots) {
    if (!bullet.active || bullet.delay > 0) continue;
    int kind = bullet.kind;
    if (kind < 0 || kind >= kBulletCells) continue;
    int x = static_cast<int>(bullet.x);
    int y = static_cast<int>(bullet.y);
    if (bullet.appearTimer != 0) {
      // The flash: the same-coloured round bullet, large and faint, shrinking as it brightens.
      int timer = bullet.appearTimer;
      SetBlend(kBlendAdd, timer < 30 ? 255 : std::max(0, 495 - 8 * timer));
      ImageHandle flash = kind < 170 ? cells[10 + kind % 10] : cells[19];
      DrawImageRotated(x, y, timer / 30.0 + 1.0, 0.0, flash, 1, 0);
    } else {
      SetBlend(BulletKindInfo(kind).additive ? kBlendAdd : kBlendNone, 255);
      // Sprites point up in the sheet, so a quarter turn lines them up with the heading.
      float heading = bullet.fixedAngle ? bullet.fixedDrawAngle : bullet.angle;
      double radians = (static_cast<double>(heading) + 90.0) / 180.0 * kPi;
      DrawImageRotated(x, y, 1.0, radians, cells[kind], 1, 0);
    }
    SetBlend(kBlendNone, 255);
  }
}
