// Band-limited oscillators for the effect synthesiser: each wave is the sum of its harmonics
// up to a limit below the Nyquist frequency, so a tone sampled at 44.1 kHz has no harmonics
// folded back into the audible band (the mirror images that a naively sampled square or
// triangle sweeps through the spectrum). The harmonics fade out between kFullUpToHz and
// kNoneFromHz, so a gliding pitch gains and loses them without clicks.
#pragma once

constexpr double kFullUpToHz = 17000.0;
constexpr double kNoneFromHz = 19500.0;

// One sample of each wave at `phase` (cycles, 0..1) for a tone of `hz`, without a DC offset.
// The square runs between about -0.8 and 0.8, high for the first `duty` of each cycle; the
// saw rises from -1 to 1 and the triangle from -1 at phase 0 to 1 at phase 0.5.
double BandLimitedSquare(double phase, double duty, double hz, double sampleRate);
double BandLimitedSaw(double phase, double hz, double sampleRate);
double BandLimitedTriangle(double phase, double hz, double sampleRate);

// A fourth-order Butterworth low-pass filter: the synthesiser's noise goes through one at
// kFullUpToHz, so that it too leaves the top of the band empty.
class SteepLowpass {
 public:
  SteepLowpass(double cutoffHz, double sampleRate);
  double Step(double x);

 private:
  struct Section {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  };
  Section sections_[2];
};
