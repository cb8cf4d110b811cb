// 16-bit PCM WAV output at 44.1 kHz.
#pragma once

#include <string>
#include <vector>

constexpr int kSampleRate = 44100;

// `samples` are interleaved frames of `channels` values in -1..1; values outside are clipped.
void SaveWave(const std::string& path, const std::vector<float>& samples, int channels);

// Scales `samples` so that the largest magnitude is `peak`.
void NormalisePeak(std::vector<float>& samples, float peak);
