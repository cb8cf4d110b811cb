// A fingerprint of everything that decides how a game goes on: the scene, the counters, the
// player, the boss, and every pool. Two runs that agree on it play alike from there.
#pragma once

#include <cstdint>

struct GameContext;

uint64_t DigestGameState(const GameContext& game);
