// Keeps the game at 60 updates a second whatever the display does.
//
// Vsync paces the game only where the display is measured to retrace at 60 Hz or a whole
// multiple of it: on a 120 Hz display each update is shown twice. Elsewhere the pacer waits
// for exact 1/60 s deadlines counted from an anchor, so rounding never accumulates into
// drift; vsync stays on under the timer where the display retraces faster than 60 Hz (no
// tearing, each update shown on the next retrace), and goes off where it would hold the
// game back.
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
  // While vsync or the timer paces, presents are re-checked in windows this long.
  static constexpr int kCheckIntervals = 60;
  // Further behind than this, the deadlines start again from now instead of rushing frames.
  static constexpr int kMaxFramesBehind = 4;
  // One update's time counts as 60 Hz between these lengths (59.5 to 60.5 updates a second).
  static constexpr int64_t kShortestUpdateNs = kSecondNs * 2 / 121;
  static constexpr int64_t kLongestUpdateNs = kSecondNs * 2 / 119;
  // The most retraces one update is shown for under vsync (a 240 Hz display).
  static constexpr int kMaxShowsPerUpdate = 4;

  enum class Mode { Calibrating, Vsync, Timer };

  explicit FramePacer(PacerClock& clock) : clock_(clock) {}

  // `vsyncAvailable`: whether the renderer was asked for vsync. What the display reports
  // about its refresh is not trusted: the presents are measured.
  void Start(bool vsyncAvailable) {
    measured_ = 0;
    presents_ = 0;
    late_ = 0;
    showsPerUpdate_ = 1;
    lastPresentNs_ = clock_.NowNs();
    if (vsyncAvailable) {
      mode_ = Mode::Calibrating;
      vsync_ = true;
    } else {
      StartTimer(false);
    }
  }

  Mode mode() const { return mode_; }
  bool Calibrating() const { return mode_ == Mode::Calibrating; }
  // Whether the renderer should keep vsync on.
  bool WantsVsync() const { return vsync_; }
  // How many presents show one update: each one waits for its own retrace.
  int ShowsPerUpdate() const { return mode_ == Mode::Vsync ? showsPerUpdate_ : 1; }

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
    if (now < deadline) {
      clock_.WaitUntilNs(deadline);
    } else {
      ++late_;
    }
  }

  // After the frame was shown: measures what vsync did.
  void AfterPresent() {
    int64_t now = clock_.NowNs();
    int64_t interval = now - lastPresentNs_;
    lastPresentNs_ = now;
    if (mode_ == Mode::Timer) {
      CheckTimer();
      return;
    }
    if (presents_ < kWarmUpPresents) {
      ++presents_;
      return;
    }
    intervals_[static_cast<size_t>(measured_++)] = interval;
    if (mode_ == Mode::Calibrating && measured_ == kCalibrationIntervals) {
      ChooseAfterCalibration(MedianInterval());
      measured_ = 0;
    } else if (mode_ == Mode::Vsync && measured_ == kCheckIntervals) {
      // Slow frames are the game's own lateness; only presents coming too fast mean the
      // display no longer retraces as measured (moved to another monitor, mode changed).
      if (MedianInterval() * showsPerUpdate_ < kShortestUpdateNs) StartTimer(true);
      measured_ = 0;
    }
  }

 private:
  int64_t Deadline(int64_t frames) const {
    return anchorNs_ + frames * kSecondNs / kUpdatesPerSecond;
  }
  void StartTimer(bool keepVsync) {
    mode_ = Mode::Timer;
    vsync_ = keepVsync;
    anchorNs_ = clock_.NowNs();
    framesSinceAnchor_ = 0;
    measured_ = 0;
    late_ = 0;
  }
  // `retrace`: the median time between presents with vsync on.
  void ChooseAfterCalibration(int64_t retrace) {
    for (int shows = 1; shows <= kMaxShowsPerUpdate; ++shows) {
      int64_t update = retrace * shows;
      if (update >= kShortestUpdateNs && update <= kLongestUpdateNs) {
        mode_ = Mode::Vsync;
        showsPerUpdate_ = shows;
        return;
      }
    }
    // Faster than 60 Hz but no whole multiple (75, 144 Hz), or vsync that does not wait at
    // all: the timer paces and vsync can only help. Slower: vsync would slow the game.
    StartTimer(retrace < kShortestUpdateNs);
  }
  // Under the timer with vsync on: frames that keep missing their deadline mean the retrace
  // holds them back (a display slower than it looked); tearing is better than a slow game.
  void CheckTimer() {
    if (!vsync_) return;
    if (++measured_ < kCheckIntervals) return;
    if (late_ * 2 > kCheckIntervals) vsync_ = false;
    measured_ = 0;
    late_ = 0;
  }
  int64_t MedianInterval() {
    auto begin = intervals_.begin();
    auto middle = begin + measured_ / 2;
    std::nth_element(begin, middle, begin + measured_);
    return *middle;
  }

  PacerClock& clock_;
  Mode mode_ = Mode::Timer;
  bool vsync_ = false;
  int showsPerUpdate_ = 1;
  int64_t anchorNs_ = 0;
  int64_t framesSinceAnchor_ = 0;
  int64_t lastPresentNs_ = 0;
  int presents_ = 0;
  int measured_ = 0;
  int late_ = 0;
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
      mode_ = median >= FramePacer::kShortestUpdateNs && median <= FramePacer::kLongestUpdateNs
                  ? Mode::Vsync
                  : Mode::Timer;
      measured_ = 0;
    } else if (mode_ == Mode::Vsync && measured_ == FramePacer::kCheckIntervals) {
      // As on the desktop: only frames coming too fast mean the display is no longer 60 Hz.
      if (MedianInterval() < FramePacer::kShortestUpdateNs) {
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
