// What the attacks and the familiars share when they fire: aiming, and finding a stored bullet
// again safely.
#pragma once

#include "bullets/bullet.h"
#include "core/helpers.h"

struct GameContext;

// The direction from (x, y) to the player as the player stands now, in degrees.
float AimAtPlayer(const GameContext& game, float x, float y);

// A timed change for a bullet; every value left at kStepKeep stays the bullet's own.
struct StepChange {
  float x = kStepKeep, y = kStepKeep;
  float speed = kStepKeep;
  float accel = kStepKeep;
  float angle = kStepKeep;
  float angularSpeed = kStepKeep;
};

inline bool InBulletPool(int slot) { return slot >= 0 && slot < kBulletSlots; }

// Stored slots may hold the -1 of a failed spawn: those get no steps.
void AddStep(Bullet& bullet, int slot, int age, const StepChange& change);

// A stored slot is used again only while its bullet is live and still the kind fired into it:
// the slot may have emptied and been taken by another bullet since.
inline bool IsLiveOfKind(const Bullet& bullet, int slot, int kind) {
  return InBulletPool(slot) && bullet.IsLive(slot) && bullet.slots[slot].kind == kind;
}
