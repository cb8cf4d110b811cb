// The per-frame passes over the full pools, on the headless platform.
//   BulletAndContactPass: the bullet update and the player update (contact and graze tests)
//     with all 2048 bullet slots live, each circling on the spot with two pending steps, and
//     the player out of reach of all of them.
//   BulletPass / ContactPass: the two halves on their own.
//   StraightBulletPass: the bullet update with every bullet flying straight, as most do in play
//     (they are put back on their grid each time they would leave the screen).
//   ItemPass: the item update with all 1024 slots live, every item homing on a dead player
//     (the dearest case: an aim, a cosine and a sine per item).
// "allocs/frame" counts calls of operator new inside the timed loop; it must stay 0.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/main_loop.h"
#include "bullets/bullet.h"
#include "game/game_context.h"
#include "items/item.h"
#include "platform/backend.h"
#include "platform/headless/recording_backend.h"
#include "player/player.h"
#include "tests/allocation_counter.h"

namespace {

RecordingBackend gPlatform;

GameContext& StartHeadless() {
  gPlatform.recording = false;
  UseBackend(&gPlatform);
  gGame = GameContext{};
  StartUp(gGame);
  gGame.player->ResetPlayer(gGame);
  gGame.ResetStage();
  gGame.scene = ScenePlay;
  return gGame;
}

void ShutDownHeadless(GameContext& game) {
  ShutDown(game);
  UseBackend(nullptr);
}

// Every slot live, on a grid over the upper field, turning in small circles so that none
// leaves; the player waits at the bottom, further than any graze.
void FillBullets(GameContext& game) {
  Bullet& pool = *game.bullet;
  for (int i = 0; i < kBulletSlots; ++i) {
    float x = 140.0f + static_cast<float>(i % 64) * 5.6f;
    float y = 40.0f + static_cast<float>(i / 64) * 9.0f;
    int slot = pool.SpawnBullet(i % 170, x, y, 2.0f, static_cast<float>(i % 360), 0, 0);
    pool.slots[slot].angularSpeed = 6.0f;
    pool.AddBulletStep(slot, 1 << 30, kStepKeep, kStepKeep, 2.0f, kStepKeep, kStepKeep, 6.0f);
    pool.AddBulletStep(slot, 1 << 30, kStepKeep, kStepKeep, kStepKeep, kStepKeep, kStepAimAtPlayer,
                       kStepKeep);
  }
  game.player->x = 320.0f;
  game.player->y = 450.0f;
  game.player->invincibleFrames = 0;
}

void Report(benchmark::State& state, long long allocations, int live) {
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["live"] = live;
}

template <bool kBullets, bool kContact>
void BulletFrame(benchmark::State& state) {
  GameContext& game = StartHeadless();
  FillBullets(game);
  long long before = gAllocations.load();
  for (auto _ : state) {
    if (kBullets) game.bullet->Update(game);
    if (kContact) game.player->Update(game);
    benchmark::DoNotOptimize(game.bullet->slots[kBulletSlots - 1].x);
  }
  long long allocations = gAllocations.load() - before;
  int live = game.bullet->CountActiveBullets();
  if (game.player->hitTimer != 0 || game.player->dead) state.SkipWithError("the player was hit");
  Report(state, allocations, live);
  ShutDownHeadless(game);
}

void BulletAndContactPass(benchmark::State& state) { BulletFrame<true, true>(state); }
void BulletPass(benchmark::State& state) { BulletFrame<true, false>(state); }
void ContactPass(benchmark::State& state) { BulletFrame<false, true>(state); }

void StraightBulletPass(benchmark::State& state) {
  GameContext& game = StartHeadless();
  FillBullets(game);
  Bullet& pool = *game.bullet;
  for (BulletSlot& slot : pool.slots) slot.angularSpeed = 0.0f;
  long long before = gAllocations.load();
  int frames = 0;
  for (auto _ : state) {
    pool.Update(game);
    benchmark::DoNotOptimize(pool.slots[kBulletSlots - 1].x);
    // At 2 pixels a frame none can leave the screen within 40 frames.
    if (++frames == 40) {
      state.PauseTiming();
      frames = 0;
      for (int i = 0; i < kBulletSlots; ++i) {
        pool.slots[i].x = 140.0f + static_cast<float>(i % 64) * 5.6f;
        pool.slots[i].y = 40.0f + static_cast<float>(i / 64) * 9.0f;
      }
      state.ResumeTiming();
    }
  }
  long long allocations = gAllocations.load() - before;
  Report(state, allocations, pool.CountActiveBullets());
  ShutDownHeadless(game);
}

void ItemPass(benchmark::State& state) {
  GameContext& game = StartHeadless();
  game.player->x = 320.0f;
  game.player->y = 300.0f;
  game.player->dead = 1;  // nothing is picked up, so every item stays
  for (int i = 0; i < kItemSlots; ++i) {
    float x = 140.0f + static_cast<float>(i % 32) * 11.0f;
    float y = 30.0f + static_cast<float>(i / 32) * 13.0f;
    game.item->SpawnItem(x, y, 2, -3, 90);
  }
  long long before = gAllocations.load();
  for (auto _ : state) {
    game.item->Update(game);
    benchmark::DoNotOptimize(game.item->slots[kItemSlots - 1].x);
  }
  long long allocations = gAllocations.load() - before;
  int live = 0;
  for (const ItemSlot& slot : game.item->slots) live += slot.active;
  Report(state, allocations, live);
  ShutDownHeadless(game);
}

}  // namespace

BENCHMARK(BulletAndContactPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BulletPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(ContactPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(StraightBulletPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(ItemPass)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
