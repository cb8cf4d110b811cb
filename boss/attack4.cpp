// Attack 4, spell 5 (9999 hit points): the boss moves to the centre, four familiars spiral
// out of it, and a cycle of frames 300..2799 repeats until the spell ends.
//   120          spell starts; the boss glides to the centre in 60 frames
//   2800         the frame jumps back to 300, in the same call
//   300          four spiral familiars at the centre, facing 0, 180, 90 and 270
//   < 1100       every 30: eight heavy items around the player's direction
//   1200..1799   every 30: sixteen aimed four-way crosses from two turning points, then
//                the same eight heavy items
//   1950..2599   every 20: an aimed 18-bullet ring with 18 heavy items between and along it
#include "audio/sound.h"
#include "boss/attacks.h"
#include "boss/boss.h"
#include "boss/firing.h"
#include "boss/maho.h"
#include "bullets/bullet.h"
#include "game/game_context.h"
#include "items/item.h"

namespace {
constexpr int kCycleStart = 300;
constexpr int kCycleEnd = 2800;
constexpr int kCrossKind = 25;
constexpr int kRingKind = 75;

void ThrowHeavyItems(Boss& boss, GameContext& game) {
  for (int k = 0; k < 8; ++k) {
    float heading = AimAtPlayer(game, boss.x, boss.y) + static_cast<float>(45 * k);
    game.item->SpawnItem(boss.x, boss.y, 1, 4, static_cast<int>(heading));
  }
}

// An aimed four-way cross from the point at `degrees` on a circle of 48 round the boss.
void FireCross(Boss& boss, GameContext& game, int degrees, int layer) {
  float t = ToRadians(static_cast<float>(degrees));
  float px = boss.x + 48.0f * CosF(t);
  float py = boss.y + 48.0f * SinF(t);
  game.bullet->SpawnBulletRing(px, py, static_cast<float>(1.0 + 0.5 * layer),
                               AimAtPlayer(game, px, py), 4, kCrossKind, 4 * layer, 20);
}
}  // namespace

void RunAttack4(Boss& boss, GameContext& game) {
  if (boss.attackFrame == kSpellStartFrame) {
    boss.BeginSpell(5, 9999);
    boss.MoveBossTo(320.0f, 240.0f, 60);
  }
  if (boss.attackFrame == kCycleEnd) boss.attackFrame = kCycleStart;
  const int f = boss.attackFrame;
  if (f < kFirstVolleyFrame) return;

  if (f == kCycleStart) {
    game.maho->SpawnFamiliar(3, 320, 240, 0);
    game.maho->SpawnFamiliar(3, 320, 240, 180);
    game.maho->SpawnFamiliar(4, 320, 240, 90);
    game.maho->SpawnFamiliar(4, 320, 240, 270);
  }
  if (f < 1100 && f % 30 == 0) {
    game.sound->PlayEffect(EffectShot);
    ThrowHeavyItems(boss, game);
  }
  if (f >= 1200 && f < 1800 && f % 30 == 0) {
    game.sound->PlayEffect(EffectShot);
    for (int i = 0; i < 8; ++i) {
      FireCross(boss, game, f + 2 * i, i);
      FireCross(boss, game, f + 2 * i + 180, i);
    }
    ThrowHeavyItems(boss, game);
  }
  if (f >= 1950 && f < 2600 && f % 20 == 0) {
    game.sound->PlayEffect(EffectShot);
    boss.sharedAngle() = static_cast<int>(AimAtPlayer(game, boss.x, boss.y));
    game.bullet->SpawnBulletRing(boss.x, boss.y, 1.0f, static_cast<float>(boss.sharedAngle()), 18,
                                 kRingKind, 0, 0);
    for (int k = 0; k < 18; ++k) {
      game.item->SpawnItem(boss.x, boss.y, 1, 1, boss.sharedAngle() + 20 * k);
    }
  }
}
