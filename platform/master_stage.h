// The last stage of the sound mix, shared by every backend that mixes in floating point: a
// fixed headroom gain, then a look-ahead limiter with a soft knee that rides the gain down
// ahead of each peak and back up slowly after it. Loud moments stay loud; the output never
// reaches full scale, so nothing clips when it is turned into 16-bit samples. The limiter
// changes the level, not the wave's shape, so it adds no distortion of its own.
//
// Works in place on interleaved frames; the output is the input delayed by kDelayFrames.
// Plain fixed arrays: nothing is allocated, so it can run on the audio thread.
#pragma once

#include <array>
#include <cstdint>

class MasterStage {
 public:
  static constexpr int kMaxChannels = 8;
  static constexpr int kLookaheadFrames = 128;  // 2.9 ms at 44.1 kHz
  static constexpr int kDelayFrames = kLookaheadFrames - 1;
  // Headroom: the mix as a whole is turned down by this much (-1.5 dB) before the limiter.
  static constexpr float kHeadroomGain = 0.84f;
  // Peaks up to the knee pass unchanged; above it they are eased towards the ceiling.
  static constexpr float kKnee = 0.72f;     // -2.9 dBFS
  static constexpr float kCeiling = 0.93f;  // -0.6 dBFS
  static constexpr double kReleaseSeconds = 0.15;

  // The level a peak of `level` (after the headroom) is brought to: itself up to the knee,
  // then a smooth curve that approaches the ceiling and never passes it.
  static float LimitedLevel(float level);

  // Starts afresh for `channels` interleaved channels (1..kMaxChannels) at `sampleRate`.
  void Reset(int channels, int sampleRate);
  // Processes `frames` frames in place.
  void Process(float* samples, int frames);

  int channels() const { return channels_; }
  float gain() const { return lastGain_; }  // the limiter's gain on the last frame out

 private:
  void ProcessFrame(float* frame);

  int channels_ = 2;
  double releaseStep_ = 0.0;
  double envelope_ = 1.0;  // the wanted gain, down at once, back up slowly
  // The frames waiting to go out.
  std::array<float, kLookaheadFrames * kMaxChannels> delay_{};
  // The smallest envelope of the last kLookaheadFrames frames, as a queue of falling values.
  std::array<double, kLookaheadFrames> minimumValues_{};
  std::array<int64_t, kLookaheadFrames> minimumFrames_{};
  int minimumHead_ = 0, minimumCount_ = 0;
  // Those minima averaged over kLookaheadFrames frames: a gain that glides.
  std::array<double, kLookaheadFrames> minima_{};
  double minimaSum_ = 0.0;
  int64_t frame_ = 0;
  float lastGain_ = 1.0f;
};
