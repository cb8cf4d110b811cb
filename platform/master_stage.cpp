#include "platform/master_stage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

float MasterStage::LimitedLevel(float level) {
  if (level <= kKnee) return level;
  // Leaves the knee at slope 1 and bends over towards the ceiling.
  const float room = kCeiling - kKnee;
  return kKnee + room * std::tanh((level - kKnee) / room);
}

void MasterStage::Reset(int channels, int sampleRate) {
  channels_ = std::clamp(channels, 1, kMaxChannels);
  releaseStep_ = 1.0 - std::exp(-1.0 / (kReleaseSeconds * std::max(sampleRate, 1)));
  envelope_ = 1.0;
  delay_.fill(0.0f);
  minimumHead_ = 0;
  minimumCount_ = 0;
  minima_.fill(1.0);
  minimaSum_ = kLookaheadFrames;
  frame_ = 0;
  lastGain_ = 1.0f;
}

void MasterStage::Process(float* samples, int frames) {
  for (int i = 0; i < frames; ++i)
    ProcessFrame(samples + static_cast<std::ptrdiff_t>(i) * channels_);
}

// The gain that leaves frame n is the average, over the kLookaheadFrames frames n .. n + L - 1
// (L = kLookaheadFrames), of the smallest wanted gain in the L frames up to each. Every one of
// those windows holds frame n, so the average is never above what frame n wants: its peak
// lands on or under the limited level. And the gain glides into each peak over L frames.
void MasterStage::ProcessFrame(float* frame) {
  float peak = 0.0f;
  for (int c = 0; c < channels_; ++c) peak = std::max(peak, std::abs(frame[c]));
  peak *= kHeadroomGain;
  const double wanted = peak > kKnee ? LimitedLevel(peak) / peak : 1.0;
  envelope_ = std::min(wanted, envelope_ + (1.0 - envelope_) * releaseStep_);

  // The smallest envelope of the last L frames: a queue of rising frames with rising values.
  if (minimumCount_ > 0 &&
      minimumFrames_[static_cast<size_t>(minimumHead_)] <= frame_ - kLookaheadFrames) {
    minimumHead_ = (minimumHead_ + 1) % kLookaheadFrames;
    --minimumCount_;
  }
  while (minimumCount_ > 0) {
    const int back = (minimumHead_ + minimumCount_ - 1) % kLookaheadFrames;
    if (minimumValues_[static_cast<size_t>(back)] < envelope_) break;
    --minimumCount_;
  }
  const int tail = (minimumHead_ + minimumCount_) % kLookaheadFrames;
  minimumValues_[static_cast<size_t>(tail)] = envelope_;
  minimumFrames_[static_cast<size_t>(tail)] = frame_;
  ++minimumCount_;
  const double minimum = minimumValues_[static_cast<size_t>(minimumHead_)];

  const auto slot = static_cast<size_t>(frame_ % kLookaheadFrames);
  minimaSum_ += minimum - minima_[slot];
  minima_[slot] = minimum;
  if (slot == kLookaheadFrames - 1) {
    // Once per round, the sum afresh: no rounding drift over hours of play.
    minimaSum_ = 0.0;
    for (double m : minima_) minimaSum_ += m;
  }
  const double gain = minimaSum_ / kLookaheadFrames;

  // In goes this frame, out comes the one from kDelayFrames frames ago.
  float* in = &delay_[slot * kMaxChannels];
  float* out = &delay_[((slot + 1) % kLookaheadFrames) * kMaxChannels];
  for (int c = 0; c < channels_; ++c) in[c] = frame[c];
  const auto scale = static_cast<float>(gain * kHeadroomGain);
  for (int c = 0; c < channels_; ++c) {
    frame[c] = std::clamp(out[c] * scale, -kCeiling, kCeiling);
  }
  lastGain_ = static_cast<float>(gain);
  ++frame_;
}
