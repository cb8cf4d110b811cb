// Frame times of the real game: the SDL platform in a real window (under Xvfb on a machine
// with no GPU), replaying a recorded whole fight with the pacing off, so each figure is the
// work of one frame: update, draw and present. Both present paths are measured in one run,
// each in a process of its own, so that each has its own start-up time and peak memory.
//
//   frame_times --make-recording FILE   play a whole fight headless with a simple bot, record it
//   frame_times FILE                    measure it on both paths (needs an X display; run from
//                                       the run folder)
//   frame_times --path software|gpu FILE  measure one path
//
// For each path: per attack, the median and 99th percentile around its heaviest moment (the
// most bullets in play); over every frame of the fight, the median and 99th percentile of the
// wall-clock time and of the CPU time the game's thread spent, and what the slowest 1 % of the
// frames were (the white fade, the stage reset, the present, or the machine: a frame whose
// thread ran for less than half of its time was waiting, for the X server or for a CPU); a
// stress scene with every pool full; the time from exec to the first title frame (the check of
// every file the game needs included, as the game starts); the peak resident memory. Last, the
// whole fight replayed headless as a multiple of real time.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_assets.h"
#include "app/main_loop.h"
#include "bench/frame_report.h"
#include "boss/boss.h"
#include "boss/maho.h"
#include "bullets/bullet.h"
#include "game/game_context.h"
#include "input/input.h"
#include "items/item.h"
#include "platform/display_preferences.h"
#include "platform/headless/recording_backend.h"
#include "platform/sdl/sdl_backend_internal.h"
#include "platform/system/heap_pages.h"
#include "player/player.h"
#include "replay/files/run_recording.h"
#include "stage/stage.h"

namespace {
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double ClockMs(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}
double ThreadCpuMs() { return ClockMs(CLOCK_THREAD_CPUTIME_ID); }

// Milliseconds between the exec of this process and now, from the kernel's own clocks.
double MsSinceExec() {
  std::ifstream stat("/proc/self/stat");
  std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Field 22 (start time in clock ticks after boot) comes after the command name in parentheses.
  size_t close = content.rfind(')');
  if (close == std::string::npos) return 0;
  const char* field = content.c_str() + close + 2;
  for (int i = 3; i < 22; ++i) field = std::strchr(field, ' ') + 1;
  unsigned long long startTicks = std::strtoull(field, nullptr, 10);
  return ClockMs(CLOCK_BOOTTIME) -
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

// The SDL platform, answering the full-screen question No as a person would, and timing each
// present.
class BenchBackend : public SdlBackend {
 public:
  using SdlBackend::SdlBackend;
  bool AskYesNo(const char*, const char*) override { return false; }
  void PresentFrame() override {
    Clock::time_point start = Clock::now();
    double cpu = ThreadCpuMs();
    SdlBackend::PresentFrame();
    presentMs = MsSince(start);
    presentCpuMs = ThreadCpuMs() - cpu;
  }
  double presentMs = 0, presentCpuMs = 0;
};

struct Frame {
  int attack;  // attack index while the boss fights, -1 otherwise
  int bullets;
  double ms, cpuMs;
  double presentMs, presentCpuMs;
  bool whiteFade, stageReset;
};

// What held up one slow frame.
const char* Cause(const Frame& frame) {
  if (frame.cpuMs < frame.ms / 2) return "the machine (waiting, off the CPU)";
  if (frame.presentMs > frame.ms / 2) return "the present";
  if (frame.stageReset) return "the stage reset";
  if (frame.whiteFade) return "the white fade";
  return "the game's update and draw";
}

// One timed pass of the main loop.
Frame TimedPass(BenchBackend& window, MainLoopState& loop, bool& running) {
  int stageTimeBefore = gGame.stage->stageTime;
  SceneId sceneBefore = gGame.scene;
  Clock::time_point start = Clock::now();
  double cpu = ThreadCpuMs();
  running = RunMainLoopPass(gGame, loop);
  Frame frame{};
  frame.ms = MsSince(start);
  frame.cpuMs = ThreadCpuMs() - cpu;
  frame.presentMs = window.presentMs;
  frame.presentCpuMs = window.presentCpuMs;
  frame.attack = AttackInPlay(gGame);
  frame.bullets = gGame.bullet->CountActiveBullets();
  frame.whiteFade = gGame.whiteFade > 0;
  frame.stageReset = gGame.stage->stageTime < stageTimeBefore ||
                     (sceneBefore != ScenePlay && gGame.scene == ScenePlay);
  return frame;
}

// The worst the fight can reach: every bullet slot live, 18 of them flashing at three times
// their size, every item homing, every familiar out. Topped up before every frame; the player
// cannot be hit and the boss cannot be hurt, so that the scene stays as it is.
void FillStressScene(int frame) {
  Bullet& bullets = *gGame.bullet;
  int flashes = 0;
  for (BulletSlot& slot : bullets.slots) {
    if (slot.active != 0 && slot.appearTimer > 0) slot.appearTimer = 60;
    flashes += slot.active != 0 && slot.appearTimer > 0 ? 1 : 0;
  }
  for (int i = 0; bullets.CountActiveBullets() < kBulletSlots; ++i) {
    int kind = (frame * 7 + i * 13) % kBulletKinds;
    if (BulletKindInfo(kind).width == 0) continue;
    float x = 140.0f + static_cast<float>((i * 97 + frame * 5) % 360);
    float y = 30.0f + static_cast<float>((i * 61 + frame * 3) % 420);
    bool flash = flashes < 18;
    flashes += flash ? 1 : 0;
    bullets.SpawnBullet(kind, x, y, 0.5f + static_cast<float>(i % 5) * 0.4f,
                        static_cast<float>((i * 37) % 360), flash ? 60 : 0, 0);
  }
  Item& items = *gGame.item;
  for (int i = 0;
       items.SpawnItem(140.0f + static_cast<float>((i * 53 + frame) % 360),
                       30.0f + static_cast<float>((i * 29) % 400), i % 3, 1, (i * 71) % 360) >= 0;
       ++i) {
  }
  for (ItemSlot& item : items.slots) item.homing = 1;
  Maho& familiars = *gGame.maho;
  for (int i = 0;
       familiars.SpawnFamiliar(1 + i % 3, 160 + (i * 41) % 320, 40 + (i * 23) % 380, i % 4) >= 0;
       ++i) {
  }
  gGame.player->invincibleFrames = 600;
  gGame.boss->invulnerable = 1;
  gGame.boss->timer = 60.0f;
}

int MeasurePath(const char* pathName, const char* recordingPath) {
  double execToMain = MsSinceExec();
  AskForLargeHeapPages();  // as the game's main does
  Clock::time_point mainStart = Clock::now();
  RunRecording recording;
  std::string error;
  if (!LoadRunRecording(recordingPath, recording, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::string warnings;
  DisplayPreferences preferences = ApplyEnvironment(
      DisplayPreferences{}, [](const char* name) -> const char* { return std::getenv(name); },
      warnings);
  preferences.present =
      std::strcmp(pathName, "gpu") == 0 ? PresentChoice::Gpu : PresentChoice::Software;

  BenchBackend window(preferences);
  UseBackend(&window);
  // As the game starts: every file it needs checked first, then the window.
  std::string reason;
  if (const char* unreadable = CheckAssetsWhilePlatformWarmsUp(reason); unreadable != nullptr) {
    std::fprintf(stderr, "frame_times: %s cannot be read: %s\n", unreadable, reason.c_str());
    return 1;
  }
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
  double firstTitleFrame = 0, startCpu = 0;
  for (bool running = true; running;) {
    Frame frame = TimedPass(window, loop, running);
    if (!running) break;
    if (frames.empty()) {
      firstTitleFrame = execToMain + MsSince(mainStart);
      startCpu = ClockMs(CLOCK_PROCESS_CPUTIME_ID);
    }
    frames.push_back(frame);
  }

  // The stress scene, in a game started from the title, once the boss fights.
  loop = MainLoopState{};
  gGame.player->ResetPlayer(gGame);
  gGame.ResetStage();
  gGame.scene = ScenePlay;
  // The stage clock stands still while the boss is on the field: wait for the boss, then two
  // seconds for its first attack to start.
  for (int pass = 0, fighting = 0; pass < 60 * 60 && fighting < 120; ++pass) {
    bool running = true;
    TimedPass(window, loop, running);
    fighting += gGame.boss->active != 0 ? 1 : 0;
  }
  std::vector<Frame> stress;
  for (int i = 0; i < 600; ++i) {
    FillStressScene(i);
    bool running = true;
    stress.push_back(TimedPass(window, loop, running));
  }
  int stressBullets = gGame.bullet->CountActiveBullets();

  SdlPresenter& presenter = window.Presenter();
  int width = 0, height = 0;
  SDL_GetWindowSize(presenter.window(), &width, &height);
  std::string renderer = presenter.RendererName();
  ShutDown(gGame);
  UseBackend(nullptr);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);

  std::printf("\n=== %s path: renderer %s, window %dx%d, %zu frames of the fight\n", pathName,
              renderer.c_str(), width, height, frames.size());
  PrintAttackFrameTimes(frames);
  std::vector<double> wall, cpu, present;
  for (const Frame& frame : frames) {
    wall.push_back(frame.ms);
    cpu.push_back(frame.cpuMs);
    present.push_back(frame.presentMs);
  }
  double p99 = Percentile(wall, 0.99);
  std::printf(
      "every frame: median %.2f ms, p99 %.2f ms (CPU time of the game's thread: median "
      "%.2f, p99 %.2f; present alone: median %.2f, p99 %.2f)\n",
      Percentile(wall, 0.5), p99, Percentile(cpu, 0.5), Percentile(cpu, 0.99),
      Percentile(present, 0.5), Percentile(present, 0.99));

  // The slowest 1 %: what each was.
  std::vector<const Frame*> slowest;
  for (const Frame& frame : frames) {
    if (frame.ms >= p99) slowest.push_back(&frame);
  }
  const char* causes[] = {"the machine (waiting, off the CPU)", "the present", "the stage reset",
                          "the white fade", "the game's update and draw"};
  std::printf("the slowest 1 %% (%zu frames at %.2f ms or more):", slowest.size(), p99);
  for (const char* cause : causes) {
    size_t count = std::count_if(slowest.begin(), slowest.end(), [&](const Frame* f) {
      return std::strcmp(Cause(*f), cause) == 0;
    });
    if (count > 0) std::printf(" %zu %s;", count, cause);
  }
  std::printf("\n");

  std::vector<double> stressWall, stressCpu;
  for (const Frame& frame : stress) {
    stressWall.push_back(frame.ms);
    stressCpu.push_back(frame.cpuMs);
  }
  std::printf(
      "stress scene (%d bullets, 1024 homing items, every familiar, 18 flashes at 3x): "
      "median %.2f ms, p99 %.2f ms (CPU median %.2f, p99 %.2f)\n",
      stressBullets, Percentile(stressWall, 0.5), Percentile(stressWall, 0.99),
      Percentile(stressCpu, 0.5), Percentile(stressCpu, 0.99));
  std::printf("exec to the first title frame: %.0f ms (exec to main %.0f ms; CPU time %.0f ms)\n",
              firstTitleFrame, execToMain, startCpu);
  std::printf("peak resident memory: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  std::fflush(stdout);
  return 0;
}

// The same fight headless, at full speed.
void MeasureHeadless(const char* recordingPath) {
  RunRecording recording;
  std::string error;
  if (!LoadRunRecording(recordingPath, recording, error)) return;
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
  std::printf("\nwhole fight headless: %.1f s of play in %.3f s, %.0f times real time\n", played,
              seconds, played / seconds);
}

// Each path in a child process of its own: its own start-up and its own peak memory.
int MeasureBothPaths(const char* self, const char* recordingPath) {
  int status = 0;
  for (const char* path : {"software", "gpu"}) {
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
      execl(self, self, "--path", path, recordingPath, static_cast<char*>(nullptr));
      std::perror("frame_times: exec");
      _exit(127);
    }
    int childStatus = 0;
    if (child < 0 || waitpid(child, &childStatus, 0) < 0 || !WIFEXITED(childStatus) ||
        WEXITSTATUS(childStatus) != 0) {
      std::fprintf(stderr, "frame_times: the %s path could not be measured\n", path);
      status = 1;
    }
  }
  MeasureHeadless(recordingPath);
  return status;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--make-recording") == 0) return MakeRecording(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "--path") == 0) return MeasurePath(argv[2], argv[3]);
  if (argc == 2) return MeasureBothPaths("/proc/self/exe", argv[1]);
  std::fprintf(stderr,
               "usage: frame_times --make-recording FILE | frame_times [--path software|gpu] "
               "FILE\n");
  return 2;
}
