// The boss's five attacks: one frame of the current one.
#pragma once

struct GameContext;
class Boss;

void RunBossAttack(Boss& boss, GameContext& game);
