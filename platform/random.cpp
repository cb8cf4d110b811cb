// The game's one random stream: a 32-bit Mersenne Twister, scaled without modulo bias.
#include <cstdint>
#include <random>

#include "platform/platform.h"

namespace {
std::mt19937 gStream{5489u};
}

void SeedRandom(int seed) { gStream.seed(static_cast<uint32_t>(seed)); }

int RandomInt(int n) {
  uint64_t draw = gStream();
  return static_cast<int>((draw * (static_cast<uint64_t>(static_cast<uint32_t>(n)) + 1)) >> 32);
}
