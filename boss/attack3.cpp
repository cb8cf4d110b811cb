// Attack 3, spell 4 (1024 hit points): two familiars run round the field leaving bullet
// trails; the boss throws item fans, and later aimed volleys of heavy items.
//   120          spell starts
//   300          a trail runner in the top-right corner and one in the bottom-left
//   from 900     every 60: 18 items fanned out from the player's direction
//   from 1500    every 100: five heavy items, 5 frames apart, where the player stood
#include "audio/sound.h"
#include "boss/attacks.h"
#include "boss/boss.h"
#include "boss/firing.h"
#include "boss/maho.h"
#include "game/game_context.h"
#include "items/item.h"

void RunAttack3(Boss& boss, GameContext& game) {
  const int f = boss.attackFrame;
  if (f == kSpellStartFrame) boss.BeginSpell(4, 1024);
  if (f < kFirstVolleyFrame) return;

  if (f == 300) {
    game.maho->SpawnFamiliar(1, 493, 37, 0);
    game.maho->SpawnFamiliar(2, 147, 443, 0);
  }
  if (f >= 900 && f % 60 == 0) {
    game.sound->PlayEffect(EffectShot);
    for (int k = 0; k < 18; ++k) {
      float heading = AimAtPlayer(game, boss.x, boss.y) + static_cast<float>(20 * k);
      game.item->SpawnItem(boss.x, boss.y, 0, 1, static_cast<int>(heading));
    }
  }
  if (f >= 1500) {
    game.sound->PlayEffect(EffectShot);
    int step = f % 100;
    if (step == 0) boss.sharedAngle() = static_cast<int>(AimAtPlayer(game, boss.x, boss.y));
    if (step <= 20 && step % 5 == 0) {
      game.item->SpawnItem(boss.x, boss.y, 1, 5, boss.sharedAngle());
    }
  }
}
