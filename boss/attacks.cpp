#include "boss/attacks.h"

#include "boss/boss.h"
#include "core/game_context.h"

void RunBossAttack(Boss&, GameContext&) {}
