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
  s.padBits[ActionPause] |= 16 << 3;
  return s;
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
  std::filesystem::remove_all(folder);
}
BENCHMARK(WriteSpellHistory)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
