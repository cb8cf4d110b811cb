// Attack 1, spell 2 (128 hit points): nested rings, bullet pairs that stop, turn and burst
// into fans, and a rain of items across the middle of the field.
//   120          spell starts
//   300 mod 600  five 24-bullet rings, each slower layer flashing 8 frames earlier
//   0 mod 300    48 stop-and-turn bullets in eight speed layers, remembered in slotsA/slotsB
//   240 mod 300  the 15 slowest pairs burst into five-bullet fans along their heading
//   0 mod 20     an item rising from a random point on y 240
//   10 mod 20    an item falling from a random point on y 240
#include "audio/sound.h"
#include "boss/attacks.h"
#include "boss/boss.h"
#include "boss/firing.h"
#include "bullets/bullet.h"
#include "game/game_context.h"
#include "items/item.h"

namespace {
constexpr int kPairKind = 88;
constexpr int kBurstKind = 85;

void ThrowRainItem(GameContext& game, int angle) {
  // The speed is drawn before the position.
  int speed = (10 + RandomInt(20)) / 10;
  float x = static_cast<float>(128 + RandomInt(384));
  game.item->SpawnItem(x, 240.0f, 0, speed, angle);
}

void Burst(Bullet& bullet, int slot) {
  if (!IsLiveOfKind(bullet, slot, kPairKind)) return;
  float x = bullet.slots[slot].x, y = bullet.slots[slot].y;
  float heading = bullet.BulletAimAngle(slot);
  for (int j = 0; j < 5; ++j) {
    bullet.SpawnBullet(kBurstKind, x, y, static_cast<float>(0.4 + 0.3 * j), heading, 0, 0);
  }
}
}  // namespace

void RunAttack1(Boss& boss, GameContext& game) {
  const int f = boss.attackFrame;
  Bullet& bullet = *game.bullet;
  if (f == kSpellStartFrame) boss.BeginSpell(2, 128);
  if (f < kFirstVolleyFrame) return;

  if (f % 600 == 300) {
    game.sound->PlayEffect(EffectShot);
    for (int j = 0; j < 5; ++j) {
      bullet.SpawnBulletRing(boss.x, boss.y, static_cast<float>(1.0 + 0.3 * j), 0.0f, 24, 75, 0,
                             20 + 8 * j);
    }
  }
  if (f % 300 == 0) {
    game.sound->PlayEffect(EffectShot);
    for (int i = 0; i < 8; ++i) {
      float speed = static_cast<float>(0.5 + 0.5 * i);
      boss.sharedAngle() = RandomInt(359);
      for (int k = 0; k < 3; ++k) {
        int left = bullet.SpawnBullet(kPairKind, boss.x, boss.y, speed, 135.0f, 20, 0);
        int right = bullet.SpawnBullet(kPairKind, boss.x, boss.y, speed, 45.0f, 20, 0);
        boss.slotsA()[3 * i + k] = left;
        boss.slotsB()[3 * i + k] = right;
        float turn = static_cast<float>(boss.sharedAngle() + 120 * k);
        for (int slot : {left, right}) {
          AddStep(bullet, slot, 100, {.speed = 0.0f});
          AddStep(bullet, slot, 120, {.speed = 0.3f, .angle = turn, .angularSpeed = 1.0f});
          AddStep(bullet, slot, 221, {.x = -1000.0f});  // off the field: removed
        }
      }
    }
  }
  if (f % 300 == 240) {
    game.sound->PlayEffect(EffectShot);
    for (int k = 0; k < 15; ++k) {
      // Unused by the bursts, but the draw keeps the random stream in step.
      boss.sharedAngle() = RandomInt(30) - 15;
      Burst(bullet, boss.slotsA()[k]);
      Burst(bullet, boss.slotsB()[k]);
    }
  }
  if (f % 20 == 0) ThrowRainItem(game, 270);
  if (f % 20 == 10) ThrowRainItem(game, 90);
}
