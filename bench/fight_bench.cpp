// The boss fight at full speed on the headless platform (nothing recorded, no devices).
//   PlayUpdateAttack4: one play Update of the game context in the densest stretch of the last
//     attack, frames 1500..2599 of its cycle: the cross volleys (about 400 bullets at their
//     peak), then the aimed rings with heavy items (about 300 bullets and 200 items), with the
//     player standing still at the bottom.
//   WholeFight: a whole game from the first play frame back to the title, update and draw,
//     with a player that waits above the collection line; "realtime" is how many times faster
//     than the 60 frames a second of real play it runs.
// Run from the build's run folder so the game finds its assets.
#include <benchmark/benchmark.h>

#include "app/main_loop.h"
#include "boss/boss.h"
#include "bullets/bullet.h"
#include "game/game_context.h"
#include "items/item.h"
#include "platform/backend.h"
#include "platform/headless/recording_backend.h"
#include "player/player.h"

namespace {
RecordingBackend gPlatform;

void StartHeadless(GameContext& game) {
  gPlatform.recording = false;
  UseBackend(&gPlatform);
  game = GameContext{};
  StartUp(game);
}

void EnterPlay(GameContext& game) {
  game.randomSeed = 77;
  game.player->ResetPlayer(game);
  game.ResetStage();
  game.scene = ScenePlay;
  game.player->invincibleFrames = 1 << 28;  // nobody dodges here
}

// From the boss's entry to the last attack, ending each spell as it starts.
void RunToLastAttack(GameContext& game) {
  while (game.boss->active == 0) game.Update();
  while (game.boss->attackIndex < 4) {
    while (game.boss->attackFrame < 121) game.Update();
    game.boss->hitPoints = 0;
    game.Update();
  }
}

void RunToFrame(GameContext& game, int frame) {
  while (game.boss->attackFrame != frame) game.Update();
}

int CountActive(const Bullet& bullet) {
  int count = 0;
  for (const BulletSlot& slot : bullet.slots) count += slot.active;
  return count;
}
int CountActive(const Item& item) {
  int count = 0;
  for (const ItemSlot& slot : item.slots) count += slot.active;
  return count;
}

void PlayUpdateAttack4(benchmark::State& state) {
  GameContext& game = gGame;
  StartHeadless(game);
  EnterPlay(game);
  RunToLastAttack(game);
  RunToFrame(game, 1500);
  double bullets = 0, items = 0;
  int peakBullets = 0;
  int64_t updates = 0;
  for (auto _ : state) {
    game.Update();
    ++updates;
    if (game.boss->attackFrame >= 2600) {
      state.PauseTiming();
      // Neither the stray items the player picks up nor the spell's clock may end the attack.
      game.boss->hitPoints = 9999;
      game.boss->timer = 999.0f;
      RunToFrame(game, 1500);
      state.ResumeTiming();
    }
    if (updates % 64 == 0) {
      state.PauseTiming();
      int active = CountActive(*game.bullet);
      if (active > peakBullets) peakBullets = active;
      bullets += active;
      items += CountActive(*game.item);
      state.ResumeTiming();
    }
  }
  double samples = static_cast<double>(updates / 64 > 0 ? updates / 64 : 1);
  state.counters["bullets"] = bullets / samples;
  state.counters["items"] = items / samples;
  state.counters["peakBullets"] = peakBullets;
  ShutDown(game);
  UseBackend(nullptr);
}
BENCHMARK(PlayUpdateAttack4)->Unit(benchmark::kMicrosecond);

void WholeFight(benchmark::State& state) {
  GameContext& game = gGame;
  StartHeadless(game);
  MainLoopState loop;
  int64_t frames = 0;
  for (auto _ : state) {
    EnterPlay(game);
    gPlatform.PressKey(kKeyUp, true);
    while (game.scene == ScenePlay) {
      RunMainLoopPass(game, loop);
      ++frames;
    }
    gPlatform.PressKey(kKeyUp, false);
  }
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.counters["realtime"] =
      benchmark::Counter(static_cast<double>(frames) / 60.0, benchmark::Counter::kIsRate);
  ShutDown(game);
  UseBackend(nullptr);
}
BENCHMARK(WholeFight)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
