// Attack 2, spell 3 (256 hit points): aimed rings that bend as they fly and lay mines and
// items behind them, on a 450-frame cycle (m = frame mod 450).
//   120          spell starts
//   0 mod 150    second shot sound
//   m 300        12 aimed bullets bending counter-clockwise, into slotsA[0..11]
//   m 449        12 aimed bullets bending clockwise, into slotsA[0..11]
//   m 150        48 aimed bullets, four per direction 10 frames apart, into slotsA[0..47]
//   0 mod 10     each live bullet of the phase drops a mine and throws an item back
// Every mine of a phase starts to move at the same moment, 20 frames after the phase ends.
#include "audio/sound.h"
#include "boss/attacks.h"
#include "boss/boss.h"
#include "boss/firing.h"
#include "bullets/bullet.h"
#include "game/game_context.h"
#include "items/item.h"

namespace {
constexpr int kParentKind = 75;
constexpr int kMineKind = 15;
constexpr int kCycle = 450;

void FireBendingRing(Boss& boss, GameContext& game, float angularSpeed) {
  game.sound->PlayEffect(EffectShot);
  for (int k = 0; k < 12; ++k) {
    float heading = AimAtPlayer(game, boss.x, boss.y) + static_cast<float>(30 * k);
    int slot = game.bullet->SpawnBullet(kParentKind, boss.x, boss.y, 3.0f, heading, 20, 0);
    boss.slotsA()[k] = slot;
    AddStep(*game.bullet, slot, 0, {.angularSpeed = angularSpeed});
  }
}

void FireBurst(Boss& boss, GameContext& game) {
  game.sound->PlayEffect(EffectShot);
  for (int k = 0; k < 12; ++k) {
    for (int j = 0; j < 4; ++j) {
      float heading = AimAtPlayer(game, boss.x, boss.y) + static_cast<float>(30 * k) +
                      static_cast<float>(14 * j);
      int slot = game.bullet->SpawnBullet(kParentKind, boss.x, boss.y, 3.0f, heading, 20, 10 * j);
      boss.slotsA()[4 * k + j] = slot;
      AddStep(*game.bullet, slot, 0, {.angularSpeed = 0.5f});
    }
  }
}

// The parents of the running phase each leave a mine that starts at `startAge` of its own and
// stops speeding up 60 frames later, and an item flying back the way the parent came.
void DropMines(Boss& boss, GameContext& game, int f, int m) {
  Bullet& bullet = *game.bullet;
  int parents = 12;
  int startAge = 0;
  if (m >= 300) {
    startAge = 450 - m;
  } else if (m < 150) {
    startAge = 150 - m;
  } else {
    parents = 48;
    startAge = 300 - m;
  }
  for (int k = 0; k < parents; ++k) {
    int parent = boss.slotsA()[k];
    if (!IsLiveOfKind(bullet, parent, kParentKind)) continue;
    float px = bullet.slots[parent].x, py = bullet.slots[parent].y;
    float heading = bullet.BulletAimAngle(parent);
    float mineAngle = 0.0f;
    if (m >= 300) {
      mineAngle = heading - static_cast<float>(f) - 90.0f;
    } else if (m < 150) {
      mineAngle = heading + static_cast<float>(f) + 90.0f;
    } else {
      mineAngle = static_cast<float>(RandomInt(359));
    }
    int mine = bullet.SpawnBullet(kMineKind, px, py, 0.0f, mineAngle, 20, 0);
    AddStep(bullet, mine, startAge, {.accel = 0.025f});
    AddStep(bullet, mine, startAge + 60, {.accel = 0.0f});
    game.item->SpawnItem(px, py, 0, 2, static_cast<int>(heading + 180.0f));
  }
}
}  // namespace

void RunAttack2(Boss& boss, GameContext& game) {
  const int f = boss.attackFrame;
  const int m = f % kCycle;
  if (f == kSpellStartFrame) boss.BeginSpell(3, 256);
  if (f < kFirstVolleyFrame) return;

  if (f % 150 == 0) game.sound->PlayEffect(EffectShot2);
  if (m == 300) FireBendingRing(boss, game, -0.5f);
  if (m == 449) FireBendingRing(boss, game, 0.5f);
  if (m == 150) FireBurst(boss, game);
  if (f % 10 == 0) DropMines(boss, game, f, m);
}
