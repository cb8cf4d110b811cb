/*
 * Turns the player's position into a heading and unpacks a StepChange into the bullet pool's step
 * table, skipping slots outside the pool.
 */
#include "boss/firing.h"

#include "game/game_context.h"
#include "player/player.h"

float AimAtPlayer(const GameContext& game, float x, float y) {
  return AimDegrees(x, y, game.player->x, game.player->y);
}

void AddStep(Bullet& bullet, int slot, int age, const StepChange& change) {
  if (!InBulletPool(slot)) return;
  bullet.AddBulletStep(slot, age, change.x, change.y, change.speed, change.accel, change.angle,
                       change.angularSpeed);
}
