// Levels of the real mix at the loudest part of the fight: a recorded whole fight (made by
// `frame_times --make-recording FILE`) replayed in a real window with the sound going through
// the real mixer into SDL's disk audio driver. The game runs at full speed up to the fourth
// spell, then at its real pace through spells 4 and 5, where music and the most effects play
// together; only that part is measured.
//
//   mix_levels FILE [--no-master-stage]    needs an X display; run from the run folder
//
// Prints, for the measured part and for each spell in it: samples at or past full scale
// (what a 16-bit device would clip), the most of them in one second, the peak in dBFS, and
// the loudness (ITU-R BS.1770: K-weighted, gated integrated loudness and the loudest
// momentary 400 ms, in LUFS).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "boss/boss.h"
#include "game/game_context.h"
#include "platform/sdl/sdl_backend_internal.h"
#include "replay/files/run_recording.h"

namespace {
constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kFirstMeasuredAttack = 3;
// Effects started while the game ran at full speed ring for up to a few seconds.
constexpr double kSettleSeconds = 3.0;

class BenchBackend : public SdlBackend {
 public:
  bool AskYesNo(const char*, const char*) override { return false; }
};

long FileBytes(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : 0;
}

// A biquad filter in direct form I.
struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double Step(double x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

// The K-weighting of BS.1770 at `rate`: a high shelf (+4 dB above 1.7 kHz), then a high pass
// at 38 Hz.
void KWeighting(double rate, Biquad& shelf, Biquad& highPass) {
  const double pi = 3.14159265358979323846;
  double k = std::tan(pi * 1681.974450955533 / rate);
  const double q1 = 0.7071752369554196;
  const double vh = std::pow(10.0, 3.999843853973347 / 20.0);
  const double vb = std::pow(vh, 0.4996667741545416);
  double a0 = 1 + k / q1 + k * k;
  shelf = {(vh + vb * k / q1 + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q1 + k * k) / a0,
           2 * (k * k - 1) / a0, (1 - k / q1 + k * k) / a0};
  k = std::tan(pi * 38.13547087602444 / rate);
  const double q2 = 0.5003270373238773;
  a0 = 1 + k / q2 + k * k;
  highPass = {1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q2 + k * k) / a0};
}

struct Levels {
  long clipped = 0;
  long mostClippedInASecond = 0;
  double peak = 0;
  double integratedLufs = -70;
  double loudestMomentaryLufs = -70;
};

double Lufs(double meanSquare) { return -0.691 + 10 * std::log10(std::max(meanSquare, 1e-12)); }

Levels Measure(const std::vector<float>& samples, size_t firstFrame, size_t endFrame) {
  Levels levels;
  endFrame = std::min(endFrame, samples.size() / kChannels);
  if (endFrame <= firstFrame) return levels;
  Biquad shelf[kChannels], highPass[kChannels];
  for (int c = 0; c < kChannels; ++c) KWeighting(kRate, shelf[c], highPass[c]);
  // Mean square of the K-weighted signal (summed over channels) per 100 ms step.
  const size_t step = kRate / 10;
  std::vector<double> stepPower;
  double power = 0;
  long clippedThisSecond = 0;
  for (size_t frame = firstFrame; frame < endFrame; ++frame) {
    for (int c = 0; c < kChannels; ++c) {
      const double x = samples[frame * kChannels + static_cast<size_t>(c)];
      const bool clipped = std::abs(x) >= 1.0;
      levels.clipped += clipped ? 1 : 0;
      clippedThisSecond += clipped ? 1 : 0;
      levels.peak = std::max(levels.peak, std::abs(x));
      const double weighted = highPass[c].Step(shelf[c].Step(x));
      power += weighted * weighted;
    }
    if ((frame - firstFrame + 1) % step == 0) {
      stepPower.push_back(power / static_cast<double>(step));
      power = 0;
    }
    if ((frame - firstFrame + 1) % kRate == 0) {
      levels.mostClippedInASecond = std::max(levels.mostClippedInASecond, clippedThisSecond);
      clippedThisSecond = 0;
    }
  }
  levels.mostClippedInASecond = std::max(levels.mostClippedInASecond, clippedThisSecond);
  // Momentary loudness: 400 ms blocks every 100 ms; integrated: those blocks gated at -70 LUFS
  // and then at 10 LU under the loudness of the blocks that passed.
  std::vector<double> blocks;
  for (size_t i = 3; i < stepPower.size(); ++i) {
    blocks.push_back((stepPower[i - 3] + stepPower[i - 2] + stepPower[i - 1] + stepPower[i]) / 4);
  }
  double sum = 0;
  int count = 0;
  for (double block : blocks) {
    levels.loudestMomentaryLufs = std::max(levels.loudestMomentaryLufs, Lufs(block));
    if (Lufs(block) > -70) sum += block, ++count;
  }
  if (count > 0) {
    const double gate = Lufs(sum / count) - 10;
    sum = 0, count = 0;
    for (double block : blocks) {
      if (Lufs(block) > gate) sum += block, ++count;
    }
    if (count > 0) levels.integratedLufs = Lufs(sum / count);
  }
  return levels;
}

void Print(const char* what, double seconds, const Levels& levels) {
  std::printf("%-10s %7.1f %9ld %13ld %9.2f %11.1f %12.1f\n", what, seconds, levels.clipped,
              levels.mostClippedInASecond, 20 * std::log10(std::max(levels.peak, 1e-9)),
              levels.integratedLufs, levels.loudestMomentaryLufs);
}

struct Mark {
  int attack;  // -1: the fight is over
  long bytes;  // the disk file's size when it began
};

int Run(const char* recordingPath, bool masterStage) {
  RunRecording recording;
  std::string error;
  if (!LoadRunRecording(recordingPath, recording, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  char folder[] = "/tmp/kelvaro_mix_levels_XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string output = std::string(folder) + "/mix.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);

  BenchBackend window;
  window.SetMasterStage(masterStage);
  UseBackend(&window);
  if (!StartUp(gGame) || !window.AudioOpen()) {
    std::fprintf(stderr, "mix_levels: no window or no disk audio (is DISPLAY set?)\n");
    return 1;
  }
  MainLoopState loop;
  loop.replay = &recording;
  BeginRun(gGame, loop);
  std::vector<Mark> marks;
  window.SetPacing(false);
  int attack = -1;
  for (;;) {
    // The boss's attack while she is on the field (index 5: she is dying), else -1.
    const bool onField = gGame.scene != SceneTitle && gGame.boss->active != 0;
    const int now = onField ? gGame.boss->attackIndex : -1;
    if (now != attack && (now >= kFirstMeasuredAttack || !marks.empty())) {
      // At real pace from the fourth spell on; over once she has gone.
      window.SetPacing(true);
      marks.push_back({now, FileBytes(output)});
      if (now == -1) break;
    }
    attack = now;
    if (!RunMainLoopPass(gGame, loop)) {
      marks.push_back({-1, FileBytes(output)});
      break;
    }
  }
  ShutDown(gGame);
  UseBackend(nullptr);

  std::ifstream file(output, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  std::remove(output.c_str());
  rmdir(folder);
  if (marks.size() < 2) {
    std::fprintf(stderr, "mix_levels: the recording never reaches spell %d\n",
                 kFirstMeasuredAttack + 1);
    return 1;
  }

  const size_t frameBytes = sizeof(float) * kChannels;
  auto frameAt = [&](long fileBytes) { return static_cast<size_t>(fileBytes) / frameBytes; };
  const size_t settle = static_cast<size_t>(kSettleSeconds * kRate);
  std::printf("master stage %s; from %.0f s into spell %d to the end of the fight\n",
              masterStage ? "on" : "off", kSettleSeconds, kFirstMeasuredAttack + 1);
  std::printf("%-10s %7s %9s %13s %9s %11s %12s\n", "part", "seconds", "clipped", "most in 1 s",
              "peak dBFS", "integr. LUFS", "moment. LUFS");
  for (size_t i = 0; i + 1 < marks.size(); ++i) {
    if (marks[i].attack < 0) continue;
    size_t first = frameAt(marks[i].bytes) + (i == 0 ? settle : 0);
    size_t end = frameAt(marks[i + 1].bytes);
    std::string name =
        marks[i].attack < 5 ? "spell " + std::to_string(marks[i].attack + 1) : "her defeat";
    Print(name.c_str(), static_cast<double>(end - std::min(first, end)) / kRate,
          Measure(samples, first, end));
  }
  size_t first = frameAt(marks.front().bytes) + settle;
  size_t end = frameAt(marks.back().bytes);
  Print("all", static_cast<double>(end - std::min(first, end)) / kRate,
        Measure(samples, first, end));
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  bool masterStage = true;
  const char* recording = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-master-stage") == 0) {
      masterStage = false;
    } else if (recording == nullptr) {
      recording = argv[i];
    } else {
      recording = nullptr;
      break;
    }
  }
  if (recording == nullptr) {
    std::fprintf(stderr, "usage: mix_levels RECORDING [--no-master-stage]\n");
    return 2;
  }
  return Run(recording, masterStage);
}
