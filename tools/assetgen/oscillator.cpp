#include "tools/assetgen/oscillator.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {
constexpr double kPi = 3.14159265358979323846;

// How much of harmonic k of `hz` is kept: all of it up to kFullUpToHz, none from kNoneFromHz,
// a raised-cosine fade between.
double HarmonicWeight(double harmonicHz) {
  if (harmonicHz <= kFullUpToHz) return 1.0;
  if (harmonicHz >= kNoneFromHz) return 0.0;
  const double t = (harmonicHz - kFullUpToHz) / (kNoneFromHz - kFullUpToHz);
  return 0.5 + 0.5 * std::cos(kPi * t);
}

int HarmonicCount(double hz, double sampleRate) {
  const double limit = std::min(kNoneFromHz, sampleRate / 2);
  return hz > 0 ? static_cast<int>(limit / hz) : 0;
}
}  // namespace

// A pulse of duty d is d plus the sum over k of (sin 2 pi k p - sin 2 pi k (p - d)) / (pi k).
double BandLimitedSquare(double phase, double duty, double hz, double sampleRate) {
  const int count = HarmonicCount(hz, sampleRate);
  const std::complex<double> step = std::polar(1.0, 2 * kPi * phase);
  const std::complex<double> stepLate = std::polar(1.0, 2 * kPi * (phase - duty));
  std::complex<double> turn = step, turnLate = stepLate;
  double sum = 0;
  for (int k = 1; k <= count; ++k) {
    sum += HarmonicWeight(k * hz) * (turn.imag() - turnLate.imag()) / (kPi * k);
    turn *= step;
    turnLate *= stepLate;
  }
  return 1.6 * sum;  // 0.8 x (2 x pulse - 1), without its mean
}

// 2p - 1 is minus the sum over k of 2 sin(2 pi k p) / (pi k).
double BandLimitedSaw(double phase, double hz, double sampleRate) {
  const int count = HarmonicCount(hz, sampleRate);
  const std::complex<double> step = std::polar(1.0, 2 * kPi * phase);
  std::complex<double> turn = step;
  double sum = 0;
  for (int k = 1; k <= count; ++k) {
    sum += HarmonicWeight(k * hz) * turn.imag() / k;
    turn *= step;
  }
  return -2 / kPi * sum;
}

// The triangle is minus the sum over odd k of 8 cos(2 pi k p) / (pi k)^2.
double BandLimitedTriangle(double phase, double hz, double sampleRate) {
  const int count = HarmonicCount(hz, sampleRate);
  const std::complex<double> step = std::polar(1.0, 2 * kPi * phase);
  const std::complex<double> twoSteps = step * step;
  std::complex<double> turn = step;
  double sum = 0;
  for (int k = 1; k <= count; k += 2) {
    sum += HarmonicWeight(k * hz) * turn.real() / (static_cast<double>(k) * k);
    turn *= twoSteps;
  }
  return -8 / (kPi * kPi) * sum;
}

// Two biquad sections with the Butterworth qualities 0.5412 and 1.3066, by the bilinear
// transform.
SteepLowpass::SteepLowpass(double cutoffHz, double sampleRate) {
  const double qualities[2] = {0.54119610, 1.30656296};
  const double w = 2 * kPi * cutoffHz / sampleRate;
  for (int i = 0; i < 2; ++i) {
    const double alpha = std::sin(w) / (2 * qualities[i]);
    const double a0 = 1 + alpha;
    Section& s = sections_[i];
    s.b0 = (1 - std::cos(w)) / 2 / a0;
    s.b1 = (1 - std::cos(w)) / a0;
    s.b2 = s.b0;
    s.a1 = -2 * std::cos(w) / a0;
    s.a2 = (1 - alpha) / a0;
  }
}

double SteepLowpass::Step(double x) {
  for (Section& s : sections_) {
    const double y = s.b0 * x + s.b1 * s.x1 + s.b2 * s.x2 - s.a1 * s.y1 - s.a2 * s.y2;
    s.x2 = s.x1, s.x1 = x, s.y2 = s.y1, s.y1 = y;
    x = y;
  }
  return x;
}
