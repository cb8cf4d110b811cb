// Frame times of the real game: the SDL platform in a real window (under Xvfb on a machine
// with no GPU), replaying a recorded whole fight with the pacing off, so each figure is the
// work of one frame: update, draw and present.
//
//   frame_times --make-recording FILE   play a whole fight headless with a simple bot, record it
//   frame_times FILE                    measure it (needs an X display; run from the run folder)
//
// Prints, per attack, the median and 99th percentile around its heaviest moment (the most
// bullets in play), the time from exec to the first title frame, the peak resident memory,
// and the whole fight replayed headless as a multiple of real time.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "boss/boss.h"
#include "bullets/bullet.h"
#include "core/game_context.h"
#include "core/main_loop.h"
#include "core/run_recording.h"
#include "input/input.h"
#include "platform/recording_backend.h"
#include "platform/sdl/sdl_backend_internal.h"
#include "stage/stage.h"

namespace {
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Milliseconds between the exec of this process and now, from the kernel's own clocks.
double MsSinceExec() {
  std::ifstream stat("/proc/self/stat");
  std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Field 22 (start time in clock ticks after boot) comes after the command name in parentheses.
  size_t close = content.rfind(')');
  if (close == std::string::npos) return 0;
  unsigned long long startTicks = 0;
  const char* field = content.c_str() + close + 2;
  for (int i = 3; i < 22; ++i) field = std::strchr(field, ' ') + 1;
  startTicks = std::strtoull(field, nullptr, 10);
  timespec boot{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  double nowMs =
      static_cast<double>(boot.tv_sec) * 1000.0 + static_cast<double>(boot.tv_nsec) / 1e6;
  return nowMs -
         static_cast<double>(startTicks) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The bot that plays the recorded fight: it stands at the top of the field where every item
// flies in, weaves left and right, and always takes the continue.
int MakeRecording(const char* path) {
  RecordingBackend platform;
  platform.recording = false;
  platform.clockFollowsPresents = true;
  UseBackend(&platform);
  if (!StartUp(gGame)) return 1;
  RunRecorder recorder;
  std::string error;
  if (!recorder.Open(path, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  MainLoopState loop;
  loop.recorder = &recorder;
  BeginRun(gGame, loop);
  bool fought = false;
  for (int pass = 0; pass < 60 * 60 * 30; ++pass) {
    bool play = gGame.scene == ScenePlay;
    platform.PressKey(kKeyLeftShift, gGame.scene != ScenePlay && pass % 2 == 0);
    platform.PressKey(kKeyUp, play);
    platform.PressKey(kKeyLeft, play && pass % 180 < 60);
    platform.PressKey(kKeyRight, play && pass % 180 >= 90 && pass % 180 < 150);
    RunMainLoopPass(gGame, loop);
    if (gGame.stage->stageTime >= 152) fought = true;
    if (fought && gGame.scene == SceneTitle) break;
  }
  EndRun(gGame, loop);
  ShutDown(gGame);
  UseBackend(nullptr);
  std::printf("recorded %d passes into %s (whole fight: %s)\n", loop.updates, path,
              fought ? "yes" : "no");
  return loop.outcome == RunOutcome::Ended && fought ? 0 : 1;
}

struct Frame {
  int attack;  // attack index while the boss fights, -1 otherwise
  int bullets;
  double ms;
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t last = values.size() - 1;
  size_t index = std::min(last, static_cast<size_t>(p * static_cast<double>(last) + 0.5));
  return values[index];
}

class BenchBackend : public SdlBackend {
 public:
  // Windowed, as a person answering No.
  bool AskYesNo(const char*, const char*) override { return false; }
};

int Measure(const char* path) {
  double execToMain = MsSinceExec();
  Clock::time_point mainStart = Clock::now();
  RunRecording recording;
  std::string error;
  if (!LoadRunRecording(path, recording, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }

  BenchBackend window;
  UseBackend(&window);
  if (!StartUp(gGame)) {
    std::fprintf(stderr, "frame_times: no window (is DISPLAY set?)\n");
    return 1;
  }
  window.SetPacing(false);
  MainLoopState loop;
  loop.replay = &recording;
  BeginRun(gGame, loop);
  std::vector<Frame> frames;
  frames.reserve(recording.passes.size());
  double firstTitleFrame = 0;
  for (;;) {
    Clock::time_point start = Clock::now();
    if (!RunMainLoopPass(gGame, loop)) break;
    double ms = MsSince(start);
    if (frames.empty()) firstTitleFrame = execToMain + MsSince(mainStart);
    bool fighting = gGame.scene == ScenePlay && gGame.boss->active && gGame.boss->attackIndex < 5;
    frames.push_back(
        {fighting ? gGame.boss->attackIndex : -1, gGame.bullet->CountActiveBullets(), ms});
  }
  const char* renderer = window.RendererName();
  std::string rendererName = renderer;
  ShutDown(gGame);
  UseBackend(nullptr);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);

  std::printf("renderer: %s, %zu frames replayed in the window\n", rendererName.c_str(),
              frames.size());
  std::printf("%-8s %8s %12s %10s %10s\n", "attack", "frames", "peak bullets", "median ms",
              "p99 ms");
  for (int attack = 0; attack < 5; ++attack) {
    size_t peak = frames.size();
    for (size_t i = 0; i < frames.size(); ++i) {
      if (frames[i].attack == attack &&
          (peak == frames.size() || frames[i].bullets > frames[peak].bullets)) {
        peak = i;
      }
    }
    if (peak == frames.size()) continue;
    // The heaviest moment: five seconds around the peak, within the same attack.
    std::vector<double> times;
    size_t from = peak > 150 ? peak - 150 : 0;
    for (size_t i = from; i < std::min(frames.size(), peak + 150); ++i) {
      if (frames[i].attack == attack) times.push_back(frames[i].ms);
    }
    std::printf("%-8d %8zu %12d %10.2f %10.2f\n", attack, times.size(), frames[peak].bullets,
                Percentile(times, 0.5), Percentile(times, 0.99));
  }
  std::vector<double> all;
  for (const Frame& frame : frames) all.push_back(frame.ms);
  std::printf("%-8s %8zu %12s %10.2f %10.2f\n", "all", all.size(), "", Percentile(all, 0.5),
              Percentile(all, 0.99));
  std::printf("exec to the first title frame: %.0f ms (exec to main %.0f ms)\n", firstTitleFrame,
              execToMain);
  std::printf("peak resident memory: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);

  // The same fight headless, at full speed.
  RecordingBackend headless;
  headless.recording = false;
  headless.clockFollowsPresents = true;
  UseBackend(&headless);
  gGame = GameContext{};
  StartUp(gGame);
  MainLoopState replay;
  replay.replay = &recording;
  BeginRun(gGame, replay);
  Clock::time_point start = Clock::now();
  while (RunMainLoopPass(gGame, replay)) {
  }
  double seconds = MsSince(start) / 1000.0;
  ShutDown(gGame);
  UseBackend(nullptr);
  double played = static_cast<double>(recording.passes.size()) / 60.0;
  std::printf("whole fight headless: %.1f s of play in %.3f s, %.0f times real time\n", played,
              seconds, played / seconds);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--make-recording") == 0) return MakeRecording(argv[2]);
  if (argc == 2) return Measure(argv[1]);
  std::fprintf(stderr, "usage: frame_times --make-recording FILE | frame_times FILE\n");
  return 2;
}
