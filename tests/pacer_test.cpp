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
// at once. One frame is one update of the game, shown as often as the pacer asks.
struct SimulatedDisplay {
  FakeClock clock;
  FramePacer pacer{clock};
  double actualHz = 0;
  int64_t workNs = 2 * kMs;  // the game's update and draw
  std::vector<int64_t> updateTimes;
  std::vector<int64_t> presentTimes;
  int tornPresents = 0;  // shown with vsync off on a display that retraces

  void Frame() {
    clock.now += workNs;
    updateTimes.push_back(clock.now);
    for (int show = pacer.ShowsPerUpdate(); show > 0; --show) {
      pacer.BeforePresent();
      if (pacer.WantsVsync() && actualHz > 0) {
        double period = static_cast<double>(kSecond) / actualHz;
        double retraces = std::floor(static_cast<double>(clock.now) / period) + 1;
        clock.now = static_cast<int64_t>(std::ceil(retraces * period));
      } else if (actualHz > 0) {
        ++tornPresents;
      }
      pacer.AfterPresent();
      presentTimes.push_back(clock.now);
    }
  }
  void RunUntil(int64_t end) {
    while (clock.now < end) Frame();
  }
  static int CountBetween(const std::vector<int64_t>& times, int64_t from, int64_t to) {
    int count = 0;
    for (int64_t t : times) count += (t >= from && t < to) ? 1 : 0;
    return count;
  }
  int UpdatesBetween(int64_t from, int64_t to) const { return CountBetween(updateTimes, from, to); }
  int PresentsBetween(int64_t from, int64_t to) const {
    return CountBetween(presentTimes, from, to);
  }
};

struct DisplayCase {
  const char* name;
  bool vsyncOffered;
  double actualHz;
  FramePacer::Mode expectedMode;
  int showsPerUpdate;
  bool vsyncKept;
};

void PrintTo(const DisplayCase& display, std::ostream* out) { *out << display.name; }

class PacerDisplayTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(PacerDisplayTest, SixtyUpdatesEverySecondForAMinute) {
  const DisplayCase& display = GetParam();
  SimulatedDisplay sim;
  sim.actualHz = display.actualHz;
  sim.pacer.Start(display.vsyncOffered);
  sim.RunUntil(61 * kSecond);

  EXPECT_EQ(sim.pacer.mode(), display.expectedMode);
  EXPECT_EQ(sim.pacer.ShowsPerUpdate(), display.showsPerUpdate);
  EXPECT_EQ(sim.pacer.WantsVsync(), display.vsyncKept);
  // The first second holds the calibration; every later one is paced.
  for (int second = 1; second < 60; ++second) {
    int updates = sim.UpdatesBetween(second * kSecond, (second + 1) * kSecond);
    EXPECT_NEAR(updates, 60, 1) << "second " << second;
  }
  double perSecond = sim.UpdatesBetween(0, 60 * kSecond) / 60.0;
  EXPECT_NEAR(perSecond, 60.0, 0.5);
  // Where vsync stays on, nothing ever tears.
  if (display.vsyncKept) {
    EXPECT_EQ(sim.tornPresents, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Displays, PacerDisplayTest,
    ::testing::Values(DisplayCase{"Vsync60", true, 60.0, FramePacer::Mode::Vsync, 1, true},
                      DisplayCase{"Vsync5994", true, 59.94, FramePacer::Mode::Vsync, 1, true},
                      DisplayCase{"Runs63", true, 63.0, FramePacer::Mode::Timer, 1, true},
                      DisplayCase{"NoRealVsync", true, 0.0, FramePacer::Mode::Timer, 1, true},
                      DisplayCase{"Display75", true, 75.0, FramePacer::Mode::Timer, 1, true},
                      DisplayCase{"Display120", true, 120.0, FramePacer::Mode::Vsync, 2, true},
                      DisplayCase{"Display144", true, 144.0, FramePacer::Mode::Timer, 1, true},
                      DisplayCase{"Display240", true, 240.0, FramePacer::Mode::Vsync, 4, true},
                      DisplayCase{"Display50", true, 50.0, FramePacer::Mode::Timer, 1, false},
                      DisplayCase{"NoVsyncAtAll", false, 0.0, FramePacer::Mode::Timer, 1, false}),
    [](const ::testing::TestParamInfo<DisplayCase>& testInfo) { return testInfo.param.name; });

// Each update is shown for the same number of retraces where the display allows it, and
// otherwise for the first retrace after its moment: never skipped, never shown early.
struct EvennessCase {
  const char* name;
  double actualHz;
  int fewestRetraces, mostRetraces;
};
void PrintTo(const EvennessCase& display, std::ostream* out) { *out << display.name; }

class PacerEvennessTest : public ::testing::TestWithParam<EvennessCase> {};

TEST_P(PacerEvennessTest, EveryUpdateStaysOnScreenForWholeRetraces) {
  const EvennessCase& display = GetParam();
  SimulatedDisplay sim;
  sim.actualHz = display.actualHz;
  sim.pacer.Start(true);
  sim.RunUntil(2 * kSecond);
  size_t first = sim.updateTimes.size();
  sim.RunUntil(12 * kSecond);
  double period = static_cast<double>(kSecond) / display.actualHz;
  // An update is on screen from its first present to the next update's first present.
  std::vector<int64_t> firstShown;
  size_t present = 0;
  for (size_t update = 0; update < sim.updateTimes.size(); ++update) {
    while (present < sim.presentTimes.size() && sim.presentTimes[present] < sim.updateTimes[update])
      ++present;
    if (present < sim.presentTimes.size()) firstShown.push_back(sim.presentTimes[present]);
  }
  for (size_t i = first + 1; i + 1 < firstShown.size(); ++i) {
    double retraces = static_cast<double>(firstShown[i + 1] - firstShown[i]) / period;
    ASSERT_GE(retraces, display.fewestRetraces - 0.01) << "update " << i;
    ASSERT_LE(retraces, display.mostRetraces + 0.01) << "update " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, PacerEvennessTest,
                         ::testing::Values(EvennessCase{"Display60", 60.0, 1, 1},
                                           EvennessCase{"Display75", 75.0, 1, 2},
                                           EvennessCase{"Display120", 120.0, 2, 2},
                                           EvennessCase{"Display144", 144.0, 2, 3}),
                         [](const ::testing::TestParamInfo<EvennessCase>& testInfo) {
                           return testInfo.param.name;
                         });

// A display that starts at a real 60 Hz and then retraces at 144 Hz (the window moved to
// another monitor) must not speed the game up.
TEST(PacerTest, LeavesVsyncWhenTheDisplayTurnsFaster) {
  SimulatedDisplay sim;
  sim.actualHz = 60.0;
  sim.pacer.Start(true);
  sim.RunUntil(10 * kSecond);
  ASSERT_EQ(sim.pacer.mode(), FramePacer::Mode::Vsync);

  sim.actualHz = 144.0;
  sim.RunUntil(20 * kSecond);
  EXPECT_EQ(sim.pacer.mode(), FramePacer::Mode::Timer);
  for (int second = 12; second < 20; ++second) {
    EXPECT_NEAR(sim.UpdatesBetween(second * kSecond, (second + 1) * kSecond), 60, 1)
        << "second " << second;
  }
}

// Vsync kept under the timer must go when the retrace starts holding the game back (the
// window moved from a 144 Hz monitor to a 50 Hz one).
TEST(PacerTest, DropsVsyncThatSlowsTheGame) {
  SimulatedDisplay sim;
  sim.actualHz = 144.0;
  sim.pacer.Start(true);
  sim.RunUntil(5 * kSecond);
  ASSERT_TRUE(sim.pacer.WantsVsync());

  sim.actualHz = 50.0;
  sim.RunUntil(15 * kSecond);
  EXPECT_FALSE(sim.pacer.WantsVsync());
  for (int second = 10; second < 15; ++second) {
    EXPECT_NEAR(sim.UpdatesBetween(second * kSecond, (second + 1) * kSecond), 60, 1)
        << "second " << second;
  }
}

// After a long stall (a slow disk, the window dragged) the game carries on at 60 a second
// instead of rushing through the frames it missed.
TEST(PacerTest, StallDoesNotCauseABurstOfFrames) {
  SimulatedDisplay sim;
  sim.pacer.Start(false);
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
  sim.pacer.Start(false);
  sim.RunUntil(kSecond);
  sim.clock.now += 40 * kMs;
  sim.RunUntil(3 * kSecond);
  EXPECT_EQ(sim.PresentsBetween(kSecond, 2 * kSecond), 60);
}

// Animation frames (a web page): a display at `hz`, each frame `jitterNs` early or late in
// turn, asks the pacer how many updates to run.
struct AnimationFrames {
  AnimationFramePacer pacer;
  std::vector<int> updatesPerFrame;
  std::vector<int64_t> frameTimes;
  void Run(double hz, int64_t fromNs, int64_t toNs, int64_t jitterNs = 0) {
    double period = static_cast<double>(kSecond) / hz;
    for (int64_t frame = 0;; ++frame) {
      int64_t shown =
          fromNs + static_cast<int64_t>(std::llround(static_cast<double>(frame) * period));
      if (shown >= toNs) break;
      shown += frame % 2 == 0 ? jitterNs : -jitterNs;
      frameTimes.push_back(shown);
      updatesPerFrame.push_back(pacer.DueUpdates(shown));
    }
  }
  int UpdatesBetween(int64_t from, int64_t to) const {
    int count = 0;
    for (size_t i = 0; i < frameTimes.size(); ++i) {
      if (frameTimes[i] >= from && frameTimes[i] < to) count += updatesPerFrame[i];
    }
    return count;
  }
};

struct AnimationCase {
  const char* name;
  double hz;
  int64_t jitterNs;
  AnimationFramePacer::Mode expectedMode;
  int mostUpdatesInAFrame;  // after the first second
};

void PrintTo(const AnimationCase& display, std::ostream* out) { *out << display.name; }

class AnimationPacerTest : public ::testing::TestWithParam<AnimationCase> {};

TEST_P(AnimationPacerTest, SixtyUpdatesEverySecondEvenlySpread) {
  const AnimationCase& display = GetParam();
  AnimationFrames frames;
  frames.Run(display.hz, 0, 61 * kSecond, display.jitterNs);

  EXPECT_EQ(frames.pacer.mode(), display.expectedMode);
  for (int second = 1; second < 60; ++second) {
    EXPECT_NEAR(frames.UpdatesBetween(second * kSecond, (second + 1) * kSecond), 60, 1)
        << "second " << second;
  }
  int most = 0;
  for (size_t i = 0; i < frames.frameTimes.size(); ++i) {
    if (frames.frameTimes[i] >= kSecond) most = std::max(most, frames.updatesPerFrame[i]);
  }
  EXPECT_EQ(most, display.mostUpdatesInAFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, AnimationPacerTest,
    ::testing::Values(AnimationCase{"Display60", 60.0, 0, FramePacer::Mode::Vsync, 1},
                      AnimationCase{"SteadyJitter60", 60.0, kMs / 20, FramePacer::Mode::Vsync, 1},
                      // Too uneven to count as 60 Hz, but the deadlines still give one update
                      // to every frame.
                      AnimationCase{"Jittery60", 60.0, 3 * kMs, FramePacer::Mode::Timer, 1},
                      AnimationCase{"Display5994", 59.94, 0, FramePacer::Mode::Vsync, 1},
                      AnimationCase{"Display75", 75.0, 0, FramePacer::Mode::Timer, 1},
                      AnimationCase{"Display120", 120.0, 0, FramePacer::Mode::Timer, 1},
                      AnimationCase{"Display144", 144.0, 0, FramePacer::Mode::Timer, 1},
                      AnimationCase{"Display30", 30.0, 0, FramePacer::Mode::Timer, 2}),
    [](const ::testing::TestParamInfo<AnimationCase>& testInfo) { return testInfo.param.name; });

// A 120 Hz display runs an update on every second frame, never two in one and none in the next.
TEST(AnimationPacerTest, FastDisplayAlternatesEvenly) {
  AnimationFrames frames;
  frames.Run(120.0, 0, 5 * kSecond);
  for (size_t i = 120; i < frames.updatesPerFrame.size(); ++i) {
    EXPECT_EQ(frames.updatesPerFrame[i] + frames.updatesPerFrame[i - 1], 1) << "frame " << i;
  }
}

// A page that was hidden for seconds (no animation frames) goes on where it stopped instead of
// rushing through the updates it missed; a single late frame is made up.
TEST(AnimationPacerTest, HiddenPageResumesWithoutABurst) {
  AnimationFrames frames;
  frames.Run(120.0, 0, 2 * kSecond);
  frames.Run(120.0, 7 * kSecond, 9 * kSecond);
  size_t resumed = 0;
  while (frames.frameTimes[resumed] < 7 * kSecond) ++resumed;
  EXPECT_EQ(frames.updatesPerFrame[resumed], 1);
  EXPECT_NEAR(frames.UpdatesBetween(7 * kSecond, 8 * kSecond), 60, 1);

  AnimationFrames late;
  late.Run(144.0, 0, kSecond);
  late.Run(144.0, kSecond + 40 * kMs, 3 * kSecond);
  EXPECT_NEAR(late.UpdatesBetween(0, 2 * kSecond), 120, 1);
}
}  // namespace
