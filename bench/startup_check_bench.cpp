// What the start-up check of every picture and effect (read whole, checksums, picture headers)
// adds to a start, on the built archive. Run from the run folder, where zelvor.dat is.
#include <benchmark/benchmark.h>

#include "app/game_assets.h"
#include "platform/platform.h"

namespace {
void BM_CheckGameAssets(benchmark::State& state) {
  for (auto _ : state) {
    const char* broken = FindUnreadableAsset();
    if (broken != nullptr) {
      state.SkipWithError(LastPlatformError());
      break;
    }
  }
}
BENCHMARK(BM_CheckGameAssets)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
