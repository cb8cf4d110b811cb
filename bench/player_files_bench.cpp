// The player's files: reading a full settings file at start, and writing the settings and the
// spell history whole (temporary file, flushed to the disk, renamed), as the options screen and
// the return to the title do. Run from any folder; the files go to a temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/system/save_file.h"
#include "profile/settings.h"
#include "profile/settings_file.h"
#include "profile/spell_history.h"

namespace {
std::string MakeFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelvaro_bench_XXXXXX").string();
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

Settings Changed() {
  Settings s;
  s.display = DisplayMode::Window;
  s.musicVolume = 65;
  s.keys[ActionFocus][1] = 0x2c;
  // A shoulder button, which no action has: a button another action has makes the file read
  // back as damaged, and every save would then time keeping the old one aside.
  s.padBits[ActionPause] |= 16 << 4;
  return s;
}

// A figure of plain saves only: a save that kept the old file aside (as settings.ini.damaged.N)
// timed something else.
void RequirePlainSaves(benchmark::State& state, const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".damaged") != std::string::npos) {
      state.SkipWithError("a save kept the old file aside: the file read back as damaged");
      return;
    }
  }
}

void ReadSettings(benchmark::State& state) {
  std::string folder = MakeFolder();
  SaveFile file;
  file.SetPath(folder.c_str(), "settings.ini");
  Settings saved;
  SaveSettings(file, saved, Changed());
  Settings read;
  for (auto _ : state) {
    int problems = LoadSettings(file, read, nullptr);
    benchmark::DoNotOptimize(problems);
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(ReadSettings)->Unit(benchmark::kMicrosecond);

void WriteSettings(benchmark::State& state) {
  std::string folder = MakeFolder();
  SaveFile file;
  file.SetPath(folder.c_str(), "settings.ini");
  Settings settings = Changed();
  // Every save writes every setting as a change, on top of the file read again.
  for (auto _ : state) {
    Settings saved;
    benchmark::DoNotOptimize(SaveSettings(file, saved, settings));
  }
  RequirePlainSaves(state, folder);
  std::filesystem::remove_all(folder);
}
BENCHMARK(WriteSettings)->Unit(benchmark::kMillisecond);

void WriteSpellHistory(benchmark::State& state) {
  std::string folder = MakeFolder();
  SaveFile file;
  file.SetPath(folder.c_str(), "spell_history.ini");
  SpellHistory history;
  history.CountTry(5, true);
  for (auto _ : state) {
    SpellHistory saved;
    SpellHistory counted = history;
    benchmark::DoNotOptimize(SaveSpellHistory(file, saved, counted));
  }
  RequirePlainSaves(state, folder);
  std::filesystem::remove_all(folder);
}
BENCHMARK(WriteSpellHistory)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
