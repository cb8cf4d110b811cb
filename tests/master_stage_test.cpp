// The last stage of the sound mix: headroom and a look-ahead limiter with a soft knee.
#include "platform/master_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr int kDelay = MasterStage::kDelayFrames;

// `seconds` of stereo frames, the left channel from `left` and the right from `right`.
std::vector<float> Stereo(double seconds, const std::function<double(int)>& left,
                          const std::function<double(int)>& right) {
  const int frames = static_cast<int>(seconds * kRate);
  std::vector<float> samples(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    samples[2 * static_cast<size_t>(i)] = static_cast<float>(left(i));
    samples[2 * static_cast<size_t>(i) + 1] = static_cast<float>(right(i));
  }
  return samples;
}

double Sine(int i, double hz, double amplitude) {
  return amplitude * std::sin(2 * kPi * hz * i / kRate);
}

// Runs the stage over `samples` in blocks of `block` frames, as the mixer hands them over.
std::vector<float> RunStage(std::vector<float> samples, int block, MasterStage& stage) {
  stage.Reset(2, kRate);
  const int frames = static_cast<int>(samples.size() / 2);
  for (int at = 0; at < frames; at += block) {
    stage.Process(samples.data() + 2 * static_cast<size_t>(at), std::min(block, frames - at));
  }
  return samples;
}

float PeakOf(const std::vector<float>& samples, size_t from, size_t to) {
  float peak = 0;
  for (size_t i = from; i < std::min(to, samples.size()); ++i)
    peak = std::max(peak, std::abs(samples[i]));
  return peak;
}
}  // namespace

TEST(MasterStageTest, LimitedLevelPassesQuietPeaksAndNeverPassesTheCeiling) {
  for (float level : {0.0f, 0.1f, 0.5f, MasterStage::kKnee})
    EXPECT_EQ(MasterStage::LimitedLevel(level), level);
  float previous = MasterStage::kKnee;
  for (float level = MasterStage::kKnee * 1.01f; level < 100.0f; level *= 1.1f) {
    const float limited = MasterStage::LimitedLevel(level);
    EXPECT_GE(limited, previous) << level;  // louder in, never quieter out
    EXPECT_LE(limited, MasterStage::kCeiling) << level;
    previous = limited;
  }
}

// However loud the mix, no sample leaves at or above full scale: each lands on or under the
// limited level of its own peak, whatever block sizes the mixer uses.
TEST(MasterStageTest, NothingLeavesAboveTheLimitedLevelOfItsPeak) {
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> noise(-3.0, 3.0);
  std::vector<double> noiseLeft(kRate), noiseRight(kRate);
  for (int i = 0; i < kRate; ++i) noiseLeft[i] = noise(random), noiseRight[i] = noise(random);
  const struct {
    const char* what;
    std::function<double(int)> left, right;
  } cases[] = {
      {"loud sine", [](int i) { return Sine(i, 440, 4.0); },
       [](int i) { return Sine(i, 660, 1.0); }},
      {"square steps", [](int i) { return (i / 220) % 2 == 0 ? 2.0 : -2.0; },
       [](int) { return 0.0; }},
      {"lone spike", [](int i) { return i == 20000 ? 50.0 : 0.0; }, [](int) { return 0.0; }},
      {"noise", [&](int i) { return noiseLeft[i]; }, [&](int i) { return noiseRight[i]; }},
      {"bursts over quiet music",
       [](int i) { return Sine(i, 220, 0.3) + ((i / 4410) % 3 == 2 ? Sine(i, 1500, 2.5) : 0.0); },
       [](int i) { return Sine(i, 330, 0.3) - ((i / 3000) % 4 == 1 ? 1.8 : 0.0); }},
  };
  for (const auto& c : cases) {
    const std::vector<float> in = Stereo(1.0, c.left, c.right);
    for (int block : {1, 256, 1024, 4096}) {
      SCOPED_TRACE(std::string(c.what) + ", blocks of " + std::to_string(block));
      MasterStage stage;
      const std::vector<float> out = RunStage(in, block, stage);
      int over = 0;
      for (size_t frame = kDelay; frame < out.size() / 2; ++frame) {
        const size_t source = 2 * (frame - kDelay);
        const float peak =
            std::max(std::abs(in[source]), std::abs(in[source + 1])) * MasterStage::kHeadroomGain;
        const float allowed = MasterStage::LimitedLevel(peak) + 1e-6f;
        for (int channel = 0; channel < 2; ++channel) {
          over += std::abs(out[2 * frame + channel]) > allowed ? 1 : 0;
        }
      }
      EXPECT_EQ(over, 0);
      EXPECT_LT(PeakOf(out, 0, out.size()), MasterStage::kCeiling + 1e-6f);
    }
  }
}

TEST(MasterStageTest, QuietMixPassesUnchangedButForHeadroomAndDelay) {
  // Peaks that the headroom brings just under the knee.
  const double loudest = MasterStage::kKnee / MasterStage::kHeadroomGain * 0.99;
  const std::vector<float> in = Stereo(
      0.5, [&](int i) { return Sine(i, 440, loudest); },
      [&](int i) { return Sine(i, 97, -loudest); });
  MasterStage stage;
  const std::vector<float> out = RunStage(in, 512, stage);
  for (size_t i = 0; i < 2 * kDelay; ++i) ASSERT_EQ(out[i], 0.0f) << i;
  for (size_t i = 2 * kDelay; i < out.size(); ++i) {
    ASSERT_NEAR(out[i], in[i - 2 * kDelay] * MasterStage::kHeadroomGain, 1e-6) << i;
  }
  EXPECT_EQ(stage.gain(), 1.0f);
}

// A long loud passage comes out near the ceiling at a steady gain: loud, not pumped.
TEST(MasterStageTest, LoudPassageStaysLoudAtASteadyGain) {
  const std::vector<float> in = Stereo(
      1.0, [](int i) { return Sine(i, 110, 2.0); }, [](int i) { return Sine(i, 110, 2.0); });
  MasterStage stage;
  const std::vector<float> out = RunStage(in, 1024, stage);
  const float expected = MasterStage::LimitedLevel(2.0f * MasterStage::kHeadroomGain);
  // Every 20 ms window (two cycles) of the last half second peaks at the limited level.
  for (size_t from = out.size() / 2; from + 1764 <= out.size(); from += 1764) {
    const float peak = PeakOf(out, from, from + 1764);
    EXPECT_NEAR(peak, expected, 0.01f * expected) << from;
    EXPECT_GT(peak, 0.9f * MasterStage::kCeiling);
  }
}

TEST(MasterStageTest, GainComesBackAfterALoudBurst) {
  const std::vector<float> in = Stereo(
      1.5, [](int i) { return i < kRate / 5 ? Sine(i, 440, 3.0) : Sine(i, 440, 0.3); },
      [](int i) { return i < kRate / 5 ? Sine(i, 440, 3.0) : Sine(i, 440, 0.3); });
  MasterStage stage;
  stage.Reset(2, kRate);
  std::vector<float> samples = in;
  const int burstEnd = kRate / 5 + kDelay;
  stage.Process(samples.data(), burstEnd);
  EXPECT_LT(stage.gain(), 0.5f);
  // Within a second of the burst the quiet tone is back at full level.
  stage.Process(samples.data() + 2 * static_cast<size_t>(burstEnd), kRate);
  EXPECT_GT(stage.gain(), 0.99f);
}
