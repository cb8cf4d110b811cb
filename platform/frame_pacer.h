// Keeps the game at 60 updates a second whatever the display does.
//
// Vsync paces only a display that both reports 60 Hz and is measured to present at 60 Hz:
// a 144 Hz monitor would run the game 2.4 times too fast, and some drivers report vsync they
// do not have. Everywhere else the pacer waits for exact 1/60 s deadlines counted from an
// anchor, so rounding never accumulates into drift.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <thread>

// The time source of the pacer; tests drive a fake one.
class PacerClock {
 public:
  virtual ~PacerClock() = default;
  virtual int64_t NowNs() = 0;
  virtual void WaitUntilNs(int64_t deadlineNs) = 0;
};

// The real clock: sleeps most of the wait, then spins the last stretch, because a sleep may
// oversleep by the kernel's timer slack.
class SteadyPacerClock : public PacerClock {
 public:
  int64_t NowNs() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void WaitUntilNs(int64_t deadlineNs) override {
    constexpr int64_t kSpinNs = 1'000'000;
    int64_t remaining = deadlineNs - NowNs();
    if (remaining > kSpinNs) {
      std::this_thread::sleep_for(std::chrono::nanoseconds(remaining - kSpinNs));
    }
    while (NowNs() < deadlineNs) std::this_thread::yield();
  }
};

class FramePacer {
 public:
  static constexpr int64_t kSecondNs = 1'000'000'000;
  static constexpr int kUpdatesPerSecond = 60;
  // Presents right after the window opens are irregular; they are not measured.
  static constexpr int kWarmUpPresents = 3;
  static constexpr int kCalibrationIntervals = 12;
  // While vsync paces, intervals are re-checked in windows this long.
  static constexpr int kCheckIntervals = 60;
  // Further behind than this, the deadlines start again from now instead of rushing frames.
  static constexpr int kMaxFramesBehind = 4;
  // Vsync counts as 60 Hz between these interval lengths (59.5 to 60.5 presents a second).
  static constexpr int64_t kShortestVsyncNs = kSecondNs * 2 / 121;
  static constexpr int64_t kLongestVsyncNs = kSecondNs * 2 / 119;

  enum class Mode { Calibrating, Vsync, Timer };

  explicit FramePacer(PacerClock& clock) : clock_(clock) {}

  // `displayHz` is the refresh the display reports (0 if unknown); `vsyncAvailable` whether
  // the renderer was asked for vsync. Only a 60 Hz display is worth measuring.
  void Start(int displayHz, bool vsyncAvailable) {
    measured_ = 0;
    presents_ = 0;
    lastPresentNs_ = clock_.NowNs();
    if (vsyncAvailable && displayHz >= 59 && displayHz <= 61) {
      mode_ = Mode::Calibrating;
    } else {
      StartTimer();
    }
  }

  Mode mode() const { return mode_; }
  bool Calibrating() const { return mode_ == Mode::Calibrating; }
  // Whether the renderer should keep vsync on; off once the timer paces.
  bool WantsVsync() const { return mode_ != Mode::Timer; }

  // Before the frame is shown: the timer's wait.
  void BeforePresent() {
    if (mode_ != Mode::Timer) return;
    ++framesSinceAnchor_;
    int64_t now = clock_.NowNs();
    int64_t deadline = Deadline(framesSinceAnchor_);
    if (now > deadline + kMaxFramesBehind * kSecondNs / kUpdatesPerSecond) {
      anchorNs_ = now;
      framesSinceAnchor_ = 0;
      return;
    }
    if (now < deadline) clock_.WaitUntilNs(deadline);
  }

  // After the frame was shown: measures what vsync did.
  void AfterPresent() {
    int64_t now = clock_.NowNs();
    int64_t interval = now - lastPresentNs_;
    lastPresentNs_ = now;
    if (mode_ == Mode::Timer) return;
    if (presents_ < kWarmUpPresents) {
      ++presents_;
      return;
    }
    intervals_[static_cast<size_t>(measured_++)] = interval;
    if (mode_ == Mode::Calibrating && measured_ == kCalibrationIntervals) {
      int64_t median = MedianInterval();
      if (median >= kShortestVsyncNs && median <= kLongestVsyncNs) {
        mode_ = Mode::Vsync;
      } else {
        StartTimer();
      }
      measured_ = 0;
    } else if (mode_ == Mode::Vsync && measured_ == kCheckIntervals) {
      // Slow frames are the game's own lateness; only presents coming too fast mean the
      // display no longer runs at 60 Hz (moved to another monitor, mode changed).
      if (MedianInterval() < kShortestVsyncNs) StartTimer();
      measured_ = 0;
    }
  }

 private:
  int64_t Deadline(int64_t frames) const {
    return anchorNs_ + frames * kSecondNs / kUpdatesPerSecond;
  }
  void StartTimer() {
    mode_ = Mode::Timer;
    anchorNs_ = clock_.NowNs();
    framesSinceAnchor_ = 0;
  }
  int64_t MedianInterval() {
    auto begin = intervals_.begin();
    auto middle = begin + measured_ / 2;
    std::nth_element(begin, middle, begin + measured_);
    return *middle;
  }

  PacerClock& clock_;
  Mode mode_ = Mode::Timer;
  int64_t anchorNs_ = 0;
  int64_t framesSinceAnchor_ = 0;
  int64_t lastPresentNs_ = 0;
  int presents_ = 0;
  int measured_ = 0;
  std::array<int64_t, std::max(kCalibrationIntervals, kCheckIntervals)> intervals_{};
};

// The same rules for a display that calls the game once per animation frame and must not be
// kept waiting (a web page): each frame asks how many updates are due. A display measured at
// 60 Hz gets exactly one update per frame; any other (120, 144 Hz, or one whose frames come
// irregularly) gets updates on 1/60 s deadlines counted from an anchor, so that it neither
// speeds the game up nor drifts. A frame up to 2/5 of an update early for its deadline counts
// as on time, so frames that come a few milliseconds early and late in turn (frame times a
// browser measures unevenly) still get one update each.
class AnimationFramePacer {
 public:
  using Mode = FramePacer::Mode;
  static constexpr int64_t kUpdateNs = FramePacer::kSecondNs / FramePacer::kUpdatesPerSecond;
  static constexpr int64_t kEarlyNs = kUpdateNs * 2 / 5;

  Mode mode() const { return mode_; }

  // The number of updates to run in the animation frame shown at `nowNs`.
  int DueUpdates(int64_t nowNs) {
    if (frames_++ == 0) {
      Restart(nowNs);
    } else {
      Measure(nowNs - lastFrameNs_, nowNs);
    }
    lastFrameNs_ = nowNs;
    if (mode_ == Mode::Vsync) return 1;
    int due = 0;
    while (anchorNs_ + (updates_ + due) * kUpdateNs <= nowNs + kEarlyNs) {
      if (++due > FramePacer::kMaxFramesBehind) {
        // Far behind (a hidden page, a long stall): start again from now, no rush of updates.
        Restart(nowNs);
        due = 1;
        break;
      }
    }
    updates_ += due;
    return due;
  }

 private:
  void Restart(int64_t nowNs) {
    anchorNs_ = nowNs;
    updates_ = 0;
  }
  void Measure(int64_t interval, int64_t nowNs) {
    if (mode_ == Mode::Timer || frames_ <= FramePacer::kWarmUpPresents + 1) return;
    intervals_[static_cast<size_t>(measured_++)] = interval;
    if (mode_ == Mode::Calibrating && measured_ == FramePacer::kCalibrationIntervals) {
      int64_t median = MedianInterval();
      mode_ = median >= FramePacer::kShortestVsyncNs && median <= FramePacer::kLongestVsyncNs
                  ? Mode::Vsync
                  : Mode::Timer;
      measured_ = 0;
    } else if (mode_ == Mode::Vsync && measured_ == FramePacer::kCheckIntervals) {
      // As on the desktop: only frames coming too fast mean the display is no longer 60 Hz.
      if (MedianInterval() < FramePacer::kShortestVsyncNs) {
        mode_ = Mode::Timer;
        Restart(nowNs);
      }
      measured_ = 0;
    }
  }
  int64_t MedianInterval() {
    auto begin = intervals_.begin();
    auto middle = begin + measured_ / 2;
    std::nth_element(begin, middle, begin + measured_);
    return *middle;
  }

  Mode mode_ = Mode::Calibrating;
  int64_t frames_ = 0;
  int64_t lastFrameNs_ = 0;
  int64_t anchorNs_ = 0;
  int64_t updates_ = 0;
  int measured_ = 0;
  std::array<int64_t, std::max(FramePacer::kCalibrationIntervals, FramePacer::kCheckIntervals)>
      intervals_{};
};
