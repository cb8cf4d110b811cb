// The effect synthesiser's band-limited waves: all their energy on the tone's own harmonics
// below the Nyquist frequency, none folded back between them; and still the same waves.
#include "tools/assetgen/oscillator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/sound_energy_by_frequency.h"

namespace {
constexpr double kRate = 44100;
constexpr size_t kLength = 32768;

struct WaveCase {
  const char* name;
  std::function<double(double phase, double hz)> bandLimited;
  std::function<double(double phase)> naive;  // the same wave sampled as drawn
};

const WaveCase kWaves[] = {
    {"square", [](double p, double hz) { return BandLimitedSquare(p, 0.5, hz, kRate); },
     [](double p) { return p < 0.5 ? 0.8 : -0.8; }},
    {"quarter pulse", [](double p, double hz) { return BandLimitedSquare(p, 0.25, hz, kRate); },
     [](double p) { return (p < 0.25 ? 0.8 : -0.8) + 0.4; }},
    {"saw", [](double p, double hz) { return BandLimitedSaw(p, hz, kRate); },
     [](double p) { return 2 * p - 1; }},
    {"triangle", [](double p, double hz) { return BandLimitedTriangle(p, hz, kRate); },
     [](double p) { return p < 0.5 ? 4 * p - 1 : 3 - 4 * p; }},
};

std::vector<double> Render(const std::function<double(double, double)>& wave, double hz) {
  std::vector<double> samples(kLength);
  double phase = 0;
  for (double& sample : samples) {
    sample = wave(phase, hz);
    phase += hz / kRate;
    phase -= std::floor(phase);
  }
  return samples;
}

// Share of the power that lies away from every harmonic of `hz` below the Nyquist frequency.
double FoldedShare(const std::vector<double>& samples, double hz) {
  const std::vector<double> power = PowerSpectrum(samples, kLength);
  const double binHz = kRate / kLength;
  double total = 0, folded = 0;
  for (size_t bin = 1; bin < power.size(); ++bin) {
    const double f = static_cast<double>(bin) * binHz;
    const double harmonic = std::round(f / hz) * hz;
    total += power[bin];
    if (std::abs(f - harmonic) > 6 * binHz) folded += power[bin];
  }
  return folded / total;
}
}  // namespace

TEST(OscillatorTest, BandLimitedWavesFoldNothingBack) {
  // Pitches of the graze, cursor and menu effects, none a divisor of the sample rate.
  for (const WaveCase& wave : kWaves) {
    for (double hz : {3601.3, 1499.7, 883.1}) {
      SCOPED_TRACE(std::string(wave.name) + " at " + std::to_string(hz) + " Hz");
      EXPECT_LT(Decibels(FoldedShare(Render(wave.bandLimited, hz), hz)), -80);
      // The same wave sampled as drawn folds its upper harmonics back between the others.
      const std::vector<double> naive = Render([&](double p, double) { return wave.naive(p); }, hz);
      EXPECT_GT(Decibels(FoldedShare(naive, hz)), -60);
    }
  }
}

TEST(OscillatorTest, LowTonesKeepTheirShape) {
  // At 110 Hz only the harmonics above 17 kHz are missing: the wave is the drawn one but for
  // a little ringing at its corners, within a tenth of its level.
  for (const WaveCase& wave : kWaves) {
    SCOPED_TRACE(wave.name);
    const std::vector<double> limited = Render(wave.bandLimited, 110.0);
    const std::vector<double> naive =
        Render([&](double p, double) { return wave.naive(p); }, 110.0);
    double error = 0, energy = 0;
    for (size_t i = 0; i < kLength; ++i) {
      error += (limited[i] - naive[i]) * (limited[i] - naive[i]);
      energy += naive[i] * naive[i];
    }
    EXPECT_LT(std::sqrt(error / energy), 0.1);
  }
}
