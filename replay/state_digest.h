// A fingerprint of everything that decides how a game goes on: the scene, the counters, the
// player, the boss, and every pool. Two runs that agree on it play alike from there.
#pragma once

#include <cstdint>

struct GameContext;

uint64_t DigestGameState(const GameContext& game);

// Prints "update N digest HEX" for the state after `updates` updates and flushes; false if
// standard output cannot be written (closed).
bool PrintStateDigest(uint64_t digest, int updates);
