// The frame pacer against simulated displays: whatever the display's refresh and whether its
// vsync is real, the game must get 60 presents a second without drift.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/frame_pacer.h"

namespace {
constexpr int64_t kMs = 1'000'000;
constexpr int64_t kSecond = FramePacer::kSecondNs;

class FakeClock : public PacerClock {
 public:
  int64_t now = 0;
  int64_t NowNs() override { return now; }
  void WaitUntilNs(int64_t deadlineNs) override { now = std::max(now, deadlineNs); }
};

// A display and the renderer in front of it. A present with vsync on blocks until the next
// retrace at `actualHz`; with vsync off, or a vsync that is not real (actualHz 0), it returns
// at once.
struct SimulatedDisplay {
  FakeClock clock;
  FramePacer pacer{clock};
  double actualHz = 0;
  int64_t workNs = 2 * kMs;  // the game's update and draw
  std::vector<int64_t> presentTimes;

  void Frame() {
    clock.now += workNs;
    pacer.BeforePresent();
    if (pacer.WantsVsync() && actualHz > 0) {
      double period = static_cast<double>(kSecond) / actualHz;
      double retraces = std::floor(static_cast<double>(clock.now) / period) + 1;
      clock.now = static_cast<int64_t>(std::ceil(retraces * period));
    }
    pacer.AfterPresent();
    presentTimes.push_back(clock.now);
  }
  void RunUntil(int64_t end) {
    while (clock.now < end) Frame();
  }
  int PresentsBetween(int64_t from, int64_t to) const {
    int count = 0;
    for (int64_t t : presentTimes) count += (t >= from && t < to) ? 1 : 0;
    return count;
  }
};

struct DisplayCase {
  const char* name;
  int reportedHz;
  bool vsyncOffered;
  double actualHz;
  FramePacer::Mode expectedMode;
};

void PrintTo(const DisplayCase& display, std::ostream* out) { *out << display.name; }

class PacerDisplayTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(PacerDisplayTest, SixtyPresentsEverySecondForAMinute) {
  const DisplayCase& display = GetParam();
  SimulatedDisplay sim;
  sim.actualHz = display.actualHz;
  sim.pacer.Start(display.reportedHz, display.vsyncOffered);
  sim.RunUntil(61 * kSecond);

  EXPECT_EQ(sim.pacer.mode(), display.expectedMode);
  // The first second holds the calibration; every later one is paced.
  for (int second = 1; second < 60; ++second) {
    int presents = sim.PresentsBetween(second * kSecond, (second + 1) * kSecond);
    EXPECT_NEAR(presents, 60, 1) << "second " << second;
  }
  double perSecond = sim.PresentsBetween(0, 60 * kSecond) / 60.0;
  EXPECT_NEAR(perSecond, 60.0, 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, PacerDisplayTest,
    ::testing::Values(DisplayCase{"Vsync60", 60, true, 60.0, FramePacer::Mode::Vsync},
                      DisplayCase{"Vsync5994", 60, true, 59.94, FramePacer::Mode::Vsync},
                      DisplayCase{"Reports60Runs63", 60, true, 63.0, FramePacer::Mode::Timer},
                      DisplayCase{"Reports60NoRealVsync", 60, true, 0.0, FramePacer::Mode::Timer},
                      DisplayCase{"Display75", 75, true, 75.0, FramePacer::Mode::Timer},
                      DisplayCase{"Display120", 120, true, 120.0, FramePacer::Mode::Timer},
                      DisplayCase{"Display144", 144, true, 144.0, FramePacer::Mode::Timer},
                      DisplayCase{"NoVsyncAtAll", 0, false, 0.0, FramePacer::Mode::Timer}),
    [](const ::testing::TestParamInfo<DisplayCase>& testInfo) { return testInfo.param.name; });

// A display that starts at a real 60 Hz and then retraces at 144 Hz (the window moved to
// another monitor) must not speed the game up.
TEST(PacerTest, LeavesVsyncWhenTheDisplayTurnsFaster) {
  SimulatedDisplay sim;
  sim.actualHz = 60.0;
  sim.pacer.Start(60, true);
  sim.RunUntil(10 * kSecond);
  ASSERT_EQ(sim.pacer.mode(), FramePacer::Mode::Vsync);

  sim.actualHz = 144.0;
  sim.RunUntil(20 * kSecond);
  EXPECT_EQ(sim.pacer.mode(), FramePacer::Mode::Timer);
  for (int second = 12; second < 20; ++second) {
    EXPECT_NEAR(sim.PresentsBetween(second * kSecond, (second + 1) * kSecond), 60, 1)
        << "second " << second;
  }
}

// After a long stall (a slow disk, the window dragged) the game carries on at 60 a second
// instead of rushing through the frames it missed.
TEST(PacerTest, StallDoesNotCauseABurstOfFrames) {
  SimulatedDisplay sim;
  sim.pacer.Start(0, false);
  sim.RunUntil(2 * kSecond);
  sim.clock.now += kSecond;
  int64_t resumed = sim.clock.now;
  sim.RunUntil(resumed + 2 * kSecond);

  EXPECT_LE(sim.PresentsBetween(resumed, resumed + 100 * kMs), 7);
  EXPECT_NEAR(sim.PresentsBetween(resumed + kSecond, resumed + 2 * kSecond), 60, 1);
}

// A frame that is late by less than the resync limit is made up, so the average holds.
TEST(PacerTest, OneLateFrameIsMadeUp) {
  SimulatedDisplay sim;
  sim.pacer.Start(0, false);
  sim.RunUntil(kSecond);
  sim.clock.now += 40 * kMs;
  sim.RunUntil(3 * kSecond);
  EXPECT_EQ(sim.PresentsBetween(kSecond, 2 * kSecond), 60);
}
}  // namespace
