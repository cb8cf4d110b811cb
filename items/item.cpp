/*
 * Moves the pick-ups through the field and turns those of kinds 0 and 1 into damage on the boss
 * when they are collected. SpawnItem fills a free slot; Update then steers, moves, tests for
 * pick-up and drops what has left the field, in that order, and Draw reads the same slots. The
 * active flag alone says whether a slot is in use. The homing flag decides whether an item keeps
 * its angle or is turned to the player on each pass.
 */
#include "items/item.h"

#include <cmath>

#include "audio/sound.h"
#include "boss/boss.h"
#include "core/helpers.h"
#include "core/portable_math.h"
#include "game/game_context.h"
#include "player/player.h"

namespace {

// A focused player draws in the items closer than 64 pixels.
constexpr double kAttractionRadiusSquared = 4096.0;

double DistanceSquared(float x1, float y1, float x2, float y2) {
  double dx = static_cast<double>(x2) - x1;
  double dy = static_cast<double>(y2) - y1;
  return dx * dx + dy * dy;
}

}  // namespace

Item::Item() { LoadImageCells("zelvor\\item.tga", 3, 3, 1, 32, 32, cells); }

Item::~Item() {
  for (ImageHandle cell : cells) ReleaseImage(cell);
}

// Takes the first inactive slot and returns its index, or -1 with nothing spawned when the pool is
// full. Kind 2 ignores the given speed and angle.
int Item::SpawnItem(float x, float y, int kind, int speed, int angle) {
  for (int i = 0; i < kItemSlots; ++i) {
    ItemSlot& item = slots[i];
    if (item.active) continue;
    item.x = x;
    item.y = y;
    item.speed = static_cast<float>(speed);
    item.angle = static_cast<float>(angle);
    item.kind = kind;
    item.active = 1;
    item.age = 0;
    item.homing = 0;
    // What cleared bullets leave flies straight to the player.
    if (kind == 2) {
      item.homing = 1;
      item.speed = 10.0f;
    }
    return i;
  }
  return -1;
}

// The angle stays as last aimed, so a released item drifts on in that direction.
void Item::StopHomingItems() {
  for (ItemSlot& item : slots) {
    if (item.active && item.homing) {
      item.speed = 1.5f;
      item.homing = 0;
    }
  }
}

// Clearing the flag is enough, since SpawnItem rewrites the other fields.
void Item::Reset() {
  for (ItemSlot& item : slots) item.active = 0;
}

void Item::Update(GameContext& game) {
  const Player& player = *game.player;
  const float px = player.x;
  const float py = player.y;
  const bool alive = player.dead == 0;
  const double pickUpRadius = player.hitRadius + 16;
  for (ItemSlot& item : slots) {
    if (!item.active) continue;
    // Smaller y is higher: at or above the line, the player calls in the whole pool.
    if (py <= player.collectLineY && alive) {
      item.homing = 1;
      item.speed = 10.0f;
    }
    // The homing test keeps an item already flying at 10 from being slowed to 5.
    if (DistanceSquared(item.x, item.y, px, py) < kAttractionRadiusSquared && player.focused &&
        !item.homing && alive) {
      item.homing = 1;
      item.speed = 5.0f;
    }
    if (item.homing) item.angle = AimDegrees(item.x, item.y, px, py);
    // As CosF and SinF, side by side so that both come from one computation.
    double radians = ToRadians(item.angle);
    item.x += static_cast<float>(PortableCos(radians)) * item.speed;
    item.y += static_cast<float>(PortableSin(radians)) * item.speed;
    if (pickUpRadius * pickUpRadius > DistanceSquared(item.x, item.y, px, py) && alive) {
      // Items are the player's only weapon, but an invulnerable boss shrugs them off.
      if (!game.boss->invulnerable) {
        if (item.kind == 0) game.boss->hitPoints -= 1;
        if (item.kind == 1) game.boss->hitPoints -= 10;
      }
      game.sound->PlayEffect(EffectItem);
      item.active = 0;
    }
    // The edges differ: x of exactly 512 is out, y of exactly 464 is still in.
    if (item.x < 128.0f || item.y < 16.0f || item.x >= 512.0f || item.y > 464.0f) {
      item.active = 0;
    }
    ++item.age;
  }
}

void Item::Draw(GameContext&) {
  for (const ItemSlot& item : slots) {
    // The kind also indexes cells, so one outside 0 to 2 must not get further.
    if (!item.active || item.kind < 0 || item.kind > 2) continue;
    int x = static_cast<int>(item.x);
    int y = static_cast<int>(item.y);
    if (item.kind == 2) {
      DrawImageRotated(x, y, 1.0, 0.0, cells[2], 1, 0);
    } else {
      double scale = item.kind == 0 ? 0.5 : 1.0;
      // Five degrees a pass: a full turn when age reaches 72.
      double radians = item.age * 5 / 180.0 * kPi;
      DrawImageRotated(x, y, scale, radians, cells[item.kind], 1, 0);
    }
  }
}
