// A seeded random stream whose numbers are the same on every machine and compiler (the
// standard library's distributions are not), so generated assets are identical every build.
#pragma once

#include <cstdint>
#include <random>

class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  double Uniform() { return static_cast<double>(engine_()) / 4294967296.0; }  // [0, 1)
  double Range(double low, double high) { return low + (high - low) * Uniform(); }
  int Below(int n) { return static_cast<int>(Uniform() * n); }  // 0..n-1

 private:
  std::mt19937 engine_;
};
