// The power spectrum of a stretch of sound, for tests that look at where its energy lies.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

// Power in each frequency bin 0 .. n/2 of the first n samples (n a power of two; shorter
// sounds are padded with silence), through a 4-term Blackman-Harris window, whose leakage
// stays 90 dB down from a few bins away. Bin i is i * sampleRate / n hertz.
inline std::vector<double> PowerSpectrum(const std::vector<double>& samples, size_t n) {
  const double pi = 3.14159265358979323846;
  std::vector<std::complex<double>> x(n);
  for (size_t i = 0; i < n && i < samples.size(); ++i) {
    const double t = 2 * pi * static_cast<double>(i) / static_cast<double>(n);
    const double window =
        0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
    x[i] = samples[i] * window;
  }
  // Iterative radix-2 FFT.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; (j & bit) != 0; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t length = 2; length <= n; length <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2 * pi / static_cast<double>(length));
    for (size_t start = 0; start < n; start += length) {
      std::complex<double> turn = 1;
      for (size_t k = 0; k < length / 2; ++k) {
        const std::complex<double> a = x[start + k], b = x[start + k + length / 2] * turn;
        x[start + k] = a + b;
        x[start + k + length / 2] = a - b;
        turn *= step;
      }
    }
  }
  std::vector<double> power(n / 2 + 1);
  for (size_t i = 0; i <= n / 2; ++i) power[i] = std::norm(x[i]);
  return power;
}

inline double Decibels(double ratio) { return 10 * std::log10(std::max(ratio, 1e-30)); }
