/*
 * Hands one frame to the routine for the current attackIndex; Boss::Update calls it before moving
 * the boss or testing for capture.
 */
#include "boss/attacks.h"

#include "boss/boss.h"

void RunBossAttack(Boss& boss, GameContext& game) {
  switch (boss.attackIndex) {
    case 0:
      RunAttack0(boss, game);
      break;
    case 1:
      RunAttack1(boss, game);
      break;
    case 2:
      RunAttack2(boss, game);
      break;
    case 3:
      RunAttack3(boss, game);
      break;
    case 4:
      RunAttack4(boss, game);
      break;
    default:
      break;  // all five spells are over
  }
}
