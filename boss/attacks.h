// The boss's five attacks: one frame of the current one.
#pragma once

struct GameContext;
class Boss;

// Runs the attack of the boss's attackIndex (0..4; any other index fires nothing) at its
// present attackFrame.
void RunBossAttack(Boss& boss, GameContext& game);

// One frame of each attack, one file each (boss/attack0.cpp .. attack4.cpp).
void RunAttack0(Boss& boss, GameContext& game);  // rings and item fans, six familiars
void RunAttack1(Boss& boss, GameContext& game);  // nested rings, stop-and-turn pairs, item rain
void RunAttack2(Boss& boss, GameContext& game);  // bending rings that lay mines and items
void RunAttack3(Boss& boss, GameContext& game);  // two trail runners, item fans and volleys
void RunAttack4(Boss& boss, GameContext& game);  // spirals from the centre, a 2500-frame cycle

// Every attack starts its spell at this frame and fires nothing before kFirstVolleyFrame.
constexpr int kSpellStartFrame = 120;
constexpr int kFirstVolleyFrame = 300;
