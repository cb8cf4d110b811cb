// The frame-time report that the desktop's figures (bench/frame_times.cpp) and the browser's
// (the page's probe, tests/web/web_probe.cpp) print alike: per attack, the median and 99th
// percentile of the frames around its heaviest moment, the most bullets in play.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "boss/boss.h"
#include "game/game_context.h"

// The boss's attacks that the report has a line for.
constexpr int kReportedAttacks = 5;

// The attack the boss fights with, -1 while it does not fight.
inline int AttackInPlay(const GameContext& game) {
  bool fighting =
      game.scene == ScenePlay && game.boss->active && game.boss->attackIndex < kReportedAttacks;
  return fighting ? game.boss->attackIndex : -1;
}

// The value `p` of the way up the sorted values (0.5 the median), 0 for none.
inline double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t last = values.size() - 1;
  size_t index = std::min(last, static_cast<size_t>(p * static_cast<double>(last) + 0.5));
  return values[index];
}

// `frames` in the order played, each with its `attack` (AttackInPlay), `bullets` in play and
// `ms`: a line per attack, with the frames of five seconds around its peak that belong to it.
template <typename Frame>
void PrintAttackFrameTimes(const std::vector<Frame>& frames) {
  std::printf("%-8s %8s %12s %10s %10s\n", "attack", "frames", "peak bullets", "median ms",
              "p99 ms");
  for (int attack = 0; attack < kReportedAttacks; ++attack) {
    size_t peak = frames.size();
    for (size_t i = 0; i < frames.size(); ++i) {
      if (frames[i].attack == attack &&
          (peak == frames.size() || frames[i].bullets > frames[peak].bullets)) {
        peak = i;
      }
    }
    if (peak == frames.size()) continue;
    std::vector<double> times;
    size_t from = peak > 150 ? peak - 150 : 0;
    for (size_t i = from; i < std::min(frames.size(), peak + 150); ++i) {
      if (frames[i].attack == attack) times.push_back(frames[i].ms);
    }
    std::printf("%-8d %8zu %12d %10.2f %10.2f\n", attack, times.size(), frames[peak].bullets,
                Percentile(times, 0.5), Percentile(times, 0.99));
  }
}
