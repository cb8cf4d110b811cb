#include "replay/state_digest.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "boss/boss.h"
#include "boss/maho.h"
#include "bullets/bullet.h"
#include "game/game_context.h"
#include "items/item.h"
#include "menus/menu.h"
#include "player/player.h"
#include "practice/practice.h"
#include "stage/stage.h"

namespace {
// 64-bit FNV-1a over the values fed to it, one at a time, so padding never enters the sum.
class Digest {
 public:
  template <typename T>
  void Add(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char byte : bytes) hash_ = (hash_ ^ byte) * 0x100000001b3ull;
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

// Every slot in use of a pool, with its index first.
template <class Slot, int kSlots>
void AddPool(Digest& d, const Slot (&slots)[kSlots]) {
  for (int i = 0; i < kSlots; ++i) {
    if (!slots[i].active) continue;
    d.Add(i);
    slots[i].DigestedFields([&](const auto& value) { d.Add(value); });
  }
}
}  // namespace

uint64_t DigestGameState(const GameContext& game) {
  Digest d;
  auto add = [&](const auto& value) { d.Add(value); };
  game.DigestedFields(add);
  if (game.stage) game.stage->DigestedFields(add);
  if (game.menu) game.menu->DigestedFields(add);
  if (game.player) game.player->DigestedFields(add);
  if (game.boss) game.boss->DigestedFields(add);
  if (game.bullet) AddPool(d, game.bullet->slots);
  if (game.item) AddPool(d, game.item->slots);
  if (game.maho) AddPool(d, game.maho->slots);
  // Practice runs only: a game that never practises digests as it always did.
  if (game.practice && game.practice->spell != 0) game.practice->DigestedFields(add);
  return d.value();
}

bool PrintStateDigest(uint64_t digest, int updates) {
  std::printf("update %d digest %016" PRIx64 "\n", updates, digest);
  // Flushed at once: whoever watches sees each digest as it comes, and a closed output shows.
  return std::fflush(stdout) == 0;
}
