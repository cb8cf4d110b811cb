// Attack 0, spell 1 (64 hit points): rings and item fans, with six familiars.
//   120          spell starts
//   300          six stream familiars in an arc under the boss
//   0 mod 120    (360, 480, ...) an 18-bullet ring at a random angle
//   60 mod 120   (300, 420, ...) eight items in a fan at a random angle
#include "audio/sound.h"
#include "boss/attacks.h"
#include "boss/boss.h"
#include "boss/maho.h"
#include "bullets/bullet.h"
#include "game/game_context.h"
#include "items/item.h"

namespace {
constexpr int kFamiliarOffsets[6][2] = {{-36, 32}, {-24, 36}, {-12, 40},
                                        {12, 40},  {24, 36},  {36, 32}};
}

void RunAttack0(Boss& boss, GameContext& game) {
  const int f = boss.attackFrame;
  if (f == kSpellStartFrame) boss.BeginSpell(1, 64);
  if (f < kFirstVolleyFrame) return;

  if (f == 300) {
    for (const auto& offset : kFamiliarOffsets) {
      game.maho->SpawnFamiliar(0, static_cast<int>(boss.x + static_cast<float>(offset[0])),
                               static_cast<int>(boss.y + static_cast<float>(offset[1])), 0);
    }
  }
  if (f % 120 == 0) {
    game.sound->PlayEffect(EffectShot);
    game.bullet->SpawnBulletRing(boss.x, boss.y, 2.0f, static_cast<float>(RandomInt(359)), 18, 18,
                                 0, 20);
  }
  if (f % 120 == 60) {
    game.sound->PlayEffect(EffectShot);
    boss.sharedAngle() = RandomInt(359);
    for (int k = 0; k < 8; ++k) {
      game.item->SpawnItem(boss.x, boss.y, 0, 2, boss.sharedAngle() + 45 * k);
    }
  }
}
