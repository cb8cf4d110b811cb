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

void AddPlayer(Digest& d, const Player& p) {
  d.Add(p.x), d.Add(p.y), d.Add(p.lean), d.Add(p.animFrame), d.Add(p.focused);
  d.Add(p.invincibleFrames), d.Add(p.dead), d.Add(p.frameCounter), d.Add(p.deathFrame);
  d.Add(p.hitTimer);
  for (int i = 0; i < kGrazeSparks; ++i) {
    if (!p.sparks.active[i]) continue;
    d.Add(i), d.Add(p.sparks.x[i]), d.Add(p.sparks.y[i]), d.Add(p.sparks.life[i]);
  }
}

void AddBoss(Digest& d, const Boss& b) {
  d.Add(b.active), d.Add(b.x), d.Add(b.y), d.Add(b.speed), d.Add(b.angle), d.Add(b.moveFrames);
  d.Add(b.attackIndex), d.Add(b.attackFrame), d.Add(b.hitPoints), d.Add(b.maxHitPoints);
  d.Add(b.deathFrame), d.Add(b.streakAngle), d.Add(b.noMiss), d.Add(b.timer);
  d.Add(b.spellActive), d.Add(b.spellNumber), d.Add(b.cutInTimer), d.Add(b.invulnerable);
  d.Add(b.attacksLeft);
  for (int value : b.attackScratch) d.Add(value);
}

void AddBullets(Digest& d, const Bullet& bullets) {
  for (int i = 0; i < kBulletSlots; ++i) {
    const BulletSlot& s = bullets.slots[i];
    if (!s.active) continue;
    d.Add(i), d.Add(s.x), d.Add(s.y), d.Add(s.speed), d.Add(s.angle), d.Add(s.accel);
    d.Add(s.angularSpeed), d.Add(s.kind), d.Add(s.grazed), d.Add(s.age), d.Add(s.appearTimer);
    d.Add(s.delay), d.Add(s.stepCount);
  }
}

void AddItems(Digest& d, const Item& items) {
  for (int i = 0; i < kItemSlots; ++i) {
    const ItemSlot& s = items.slots[i];
    if (!s.active) continue;
    d.Add(i), d.Add(s.x), d.Add(s.y), d.Add(s.speed), d.Add(s.angle), d.Add(s.kind);
    d.Add(s.homing), d.Add(s.age);
  }
}

void AddFamiliars(Digest& d, const Maho& maho) {
  for (int i = 0; i < kFamiliarSlots; ++i) {
    const FamiliarSlot& s = maho.slots[i];
    if (!s.active) continue;
    d.Add(i), d.Add(s.x), d.Add(s.y), d.Add(s.kind), d.Add(s.speed), d.Add(s.angle);
    d.Add(s.moveFrames), d.Add(s.frame), d.Add(s.phase);
  }
}
}  // namespace

uint64_t DigestGameState(const GameContext& game) {
  Digest d;
  d.Add(game.scene), d.Add(game.frameCount), d.Add(game.whiteFade), d.Add(game.randomSeed);
  d.Add(game.lives), d.Add(game.grazeCount);
  if (game.stage) d.Add(game.stage->stageTime);
  if (game.menu) d.Add(game.menu->cursor);
  if (game.player) AddPlayer(d, *game.player);
  if (game.boss) AddBoss(d, *game.boss);
  if (game.bullet) AddBullets(d, *game.bullet);
  if (game.item) AddItems(d, *game.item);
  if (game.maho) AddFamiliars(d, *game.maho);
  // Practice runs only: a game that never practises digests as it always did.
  if (game.practice && game.practice->spell != 0) {
    const Practice& p = *game.practice;
    d.Add(p.spell), d.Add(p.ended), d.Add(p.resultFrames), d.Add(p.settleFrames), d.Add(p.cursor);
  }
  return d.value();
}

bool PrintStateDigest(uint64_t digest, int updates) {
  std::printf("update %d digest %016" PRIx64 "\n", updates, digest);
  // Flushed at once: whoever watches sees each digest as it comes, and a closed output shows.
  return std::fflush(stdout) == 0;
}
