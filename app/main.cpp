// The program's entry point: finds the game's data, picks the platform and runs the game from
// the data folder.
//
//   kelvaro                          play
//   kelvaro --record FILE            play, and record the run into FILE
//   kelvaro --replay FILE            watch a recorded run in the window
//   kelvaro --replay FILE --headless replay it with no window and no sound, at full speed
//   kelvaro --info                   what the game finds on this machine and what it chooses
//   kelvaro --version                the version and the build (its source revision)
//   kelvaro --practice N             practise spell N (1..5), then back to the title
//   kelvaro --windowed | --fullscreen  answer the full-screen question for this run
//
// The player's settings are read from $XDG_CONFIG_HOME/kelvaro/settings.ini and the spell
// history from $XDG_DATA_HOME/kelvaro/spell_history.ini (~/.config and ~/.local/share when
// the variables are unset).
//
// A recording stores a digest of the game state every 300 updates and at the end, and a replay
// checks them as it goes; both print them too. Exit statuses: see kExit* below. The game's data
// is looked for next to the program, then in ../share/kelvaro relative to it
// (platform/system/install_folders.h).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>

#include "app/build_identity.h"
#include "app/main_loop.h"
#include "app/program_main.h"
#include "app/screenshot.h"
#include "app/stop_request.h"
#include "game/game_context.h"
#include "platform/display_preferences.h"
#include "platform/headless/recording_backend.h"
#include "platform/quote_for_report.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/system/heap_pages.h"
#include "platform/system/install_folders.h"
#include "platform/system/path_text.h"
#include "profile/apply_settings.h"
#include "profile/profile.h"
#include "replay/files/run_recording.h"
#include "replay/replay_keeper.h"
#include "replay/replay_viewer.h"

namespace {
// Exit statuses (docs/files.md has the table).
constexpr int kExitFileProblem = 1;     // a recording cannot be read, made or written
constexpr int kExitUsage = 2;           // the command line is not understood
constexpr int kExitReplayDiffers = 3;   // a replay parted from its recording
constexpr int kExitReplayCutShort = 4;  // the recording has no end marker
// 5 and 255 come from RunGame (kRunBrokenAssets, kRunNoPlatform).

struct Options {
  const char* recordPath = nullptr;
  const char* replayPath = nullptr;
  bool headless = false;
  bool info = false;
  bool version = false;
  int windowed = -1;  // the full-screen question's answer for this run; -1 asks as set
  int practiceSpell = 0;
};

// The window's title, in UTF-8.
constexpr char kVersion[] = "Kelvaro\xe3\x80\x80\xef\xbd\x9e Omrisel.\xe3\x80\x80Ver 1.00\n";

// The version and the build as its recordings name it, so that a replay's "made by" line can be
// matched with a program.
void PrintVersion() {
  std::fputs(kVersion, stdout);
  std::printf("build: %s\n", BuildIdentity());
}

constexpr char kUsage[] =
    "usage: kelvaro [--windowed | --fullscreen] [--practice N]\n"
    "               [--record FILE | --replay FILE [--headless]]\n"
    "       kelvaro --info | --version | --help\n"
    "  --windowed     start in a window, without asking (this run only)\n"
    "  --fullscreen   start full screen, without asking (this run only)\n"
    "  --practice N   practise spell N (1 to 5), then return to the title\n"
    "  --record FILE  record the run into FILE (a new file, or an earlier recording)\n"
    "  --replay FILE  play a recorded run back, checking it against the recording\n"
    "  --headless     with --replay: no window, no sound, full speed\n"
    "  --info         show where the game's files are, the sound, the display, how frames\n"
    "                 reach it and the pads, then stop\n"
    "  --version      show the game's version and build\n"
    "  --help, -h     show this usage\n"
    "environment: KELVARO_PRESENT=gpu|software  KELVARO_SCALING=sharp|smooth\n"
    "             KELVARO_WINDOW_SCALE=1..8  KELVARO_VSYNC=on|off\n";

// Every option may be given once; --info and --version stand alone.
constexpr const char* kOptionNames[] = {"--record",  "--replay",   "--headless",   "--info",
                                        "--version", "--windowed", "--fullscreen", "--practice"};
constexpr int kOptionCount = static_cast<int>(std::size(kOptionNames));

int OptionIndex(const char* arg) {
  for (int k = 0; k < kOptionCount; ++k) {
    if (std::strcmp(arg, kOptionNames[k]) == 0) return k;
  }
  return -1;
}

// Returns false (after saying why) for arguments the program does not understand.
bool ParseOptions(int argc, char** argv, Options& options, bool& helpOnly) {
  bool given[kOptionCount] = {};
  const char* standsAlone = nullptr;  // the first of --info and --version
  const char* besideIt = nullptr;     // the first other option given
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      helpOnly = true;
      return true;
    }
    int option = OptionIndex(arg);
    if (option < 0) {
      char quoted[48];
      QuoteForReport(arg, quoted, sizeof quoted);
      std::fprintf(stderr, "kelvaro: unknown option \"%s\"\n", quoted);
      return false;
    }
    // A second one would silently undo the first.
    if (given[option]) {
      std::fprintf(stderr, "kelvaro: %s given twice: each option may be given once\n", arg);
      return false;
    }
    given[option] = true;
    bool alone = std::strcmp(arg, "--info") == 0 || std::strcmp(arg, "--version") == 0;
    if (alone && standsAlone == nullptr) {
      standsAlone = arg;
    } else if (besideIt == nullptr) {
      besideIt = arg;
    }
    bool record = std::strcmp(arg, "--record") == 0;
    if (record || std::strcmp(arg, "--replay") == 0) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "kelvaro: %s needs a file name\n", arg);
        return false;
      }
      (record ? options.recordPath : options.replayPath) = argv[++i];
    } else if (std::strcmp(arg, "--headless") == 0) {
      options.headless = true;
    } else if (std::strcmp(arg, "--info") == 0) {
      options.info = true;
    } else if (std::strcmp(arg, "--version") == 0) {
      options.version = true;
    } else if (std::strcmp(arg, "--windowed") == 0 || std::strcmp(arg, "--fullscreen") == 0) {
      int windowed = std::strcmp(arg, "--windowed") == 0 ? 1 : 0;
      if (options.windowed != -1) {
        std::fprintf(stderr, "kelvaro: --windowed and --fullscreen cannot be used together\n");
        return false;
      }
      options.windowed = windowed;
    } else {  // --practice
      const char* spell = i + 1 < argc ? argv[++i] : "";
      if (std::strlen(spell) != 1 || spell[0] < '1' || spell[0] > '5') {
        std::fprintf(stderr, "kelvaro: --practice needs a spell number from 1 to 5\n");
        return false;
      }
      options.practiceSpell = spell[0] - '0';
    }
  }
  if (standsAlone != nullptr && besideIt != nullptr) {
    std::fprintf(stderr, "kelvaro: %s stands alone: it cannot be used with %s\n", standsAlone,
                 besideIt);
    return false;
  }
  if (options.recordPath && options.replayPath) {
    std::fprintf(stderr, "kelvaro: --record and --replay cannot be used together\n");
    return false;
  }
  if (options.practiceSpell != 0 && options.replayPath) {
    std::fprintf(stderr,
                 "kelvaro: --practice cannot be used with --replay: the recording says "
                 "how its run began\n");
    return false;
  }
  if (options.headless && !options.replayPath) {
    std::fprintf(stderr, "kelvaro: --headless needs --replay FILE\n");
    return false;
  }
  return true;
}

// The game reads its assets relative to the working folder, so the data folder becomes it; the
// screenshots go where the player may write. False (after saying why) when there is no data.
bool EnterDataFolder() {
  std::filesystem::path programFolder;
  std::string error;
  if (!FindProgramFolder(programFolder, error)) {
    std::fprintf(stderr, "kelvaro: %s\n", error.c_str());
    return false;
  }
  DataFolderSearch search = FindDataFolder(programFolder);
  if (search.found.empty()) {
    std::fputs(DataFolderMissingMessage(search).c_str(), stderr);
    return false;
  }
  std::error_code failure;
  std::filesystem::current_path(search.found, failure);
  if (failure) {
    std::fprintf(stderr, "kelvaro: cannot enter the data folder %s: %s\n",
                 PathText(search.found).c_str(), failure.message().c_str());
    return false;
  }
  std::filesystem::path screenshots = ScreenshotFolderFor(programFolder, search.besideProgram);
  // Made now, so that the first press of P finds it; if it cannot be made, saving fails later.
  std::filesystem::create_directories(screenshots, failure);
  SetScreenshotFolder(PathText(screenshots).c_str());
  return true;
}

// Where the game finds its data and keeps the player's files, as a run would choose them; for
// --info, so nothing is made or entered here.
void PrintFilePlaces(const Profile& profile) {
  std::filesystem::path programFolder;
  std::string error;
  DataFolderSearch search;
  if (!FindProgramFolder(programFolder, error)) {
    std::printf("data: unknown: %s\n", error.c_str());
  } else {
    search = FindDataFolder(programFolder);
    if (search.found.empty()) {
      std::string tried;
      for (const std::filesystem::path& folder : search.tried) {
        tried += (tried.empty() ? "" : ", ") + PathText(folder);
      }
      std::printf("data: missing: %s is in none of %s\n", kDataMarkerFile, tried.c_str());
    } else {
      std::printf("data: %s\n", PathText(search.found / kDataMarkerFile).c_str());
    }
  }
  auto place = [](const char* what, bool located, const char* path, const char* whyNot) {
    if (located) {
      std::printf("%s: %s\n", what, path);
    } else {
      std::printf("%s: not kept: %s\n", what, whyNot);
    }
  };
  place("settings", profile.settingsFile.located(), profile.settingsFile.path(),
        profile.settingsFile.whyNotLocated());
  place("spell history", profile.historyFile.located(), profile.historyFile.path(),
        profile.historyFile.whyNotLocated());
  // Found as the game finds it, without making or reading anything.
  ReplayShelf replays;
  bool replaysFound = replays.Locate();
  place("replays", replaysFound, replays.folder(), replays.whyNotLocated());
  // Without its data the game does not start, and the folder is never chosen.
  if (!search.found.empty()) {
    std::printf("screenshots: %s\n",
                PathText(ScreenshotFolderFor(programFolder, search.besideProgram)).c_str());
  }
}

// Paths on the command line are meant from where the program was started.
std::string FromStartFolder(const char* path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(PathFromText(path), error);
  return error ? std::string(path) : PathText(absolute);
}
}  // namespace

int KelvaroMain(int argc, char** argv) {
  AskForLargeHeapPages();
  IgnoreClosedOutput();
  Options options;
  bool helpOnly = false;
  if (!ParseOptions(argc, argv, options, helpOnly)) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  if (helpOnly) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.version) {
    PrintVersion();
    return 0;
  }

  // The player's files; a damaged entry is said here, before anything shows.
  gGame.profile.Open(stderr);

  // The display's choices: the player's settings, with what the environment forces laid over.
  std::string warnings;
  DisplayPreferences display = ApplyEnvironment(
      DisplayFromSettings(gGame.profile.settings),
      [](const char* name) -> const char* { return std::getenv(name); }, warnings);
  for (size_t start = 0, end = 0; start < warnings.size(); start = end + 1) {
    end = std::min(warnings.find('\n', start), warnings.size());
    std::fprintf(stderr, "kelvaro: %s\n", warnings.substr(start, end - start).c_str());
  }
  if (options.info) {
    PrintVersion();
    PrintFilePlaces(gGame.profile);
    std::printf("choices: present %s, scaling %s, window scale %s, vsync %s\n",
                PresentChoiceName(display.present), ScalingChoiceName(display.scaling),
                display.windowScale == 0 ? "auto" : std::to_string(display.windowScale).c_str(),
                display.vsync ? "on" : "off");
    return PrintSdlInfo(display, stdout);
  }

  MainLoopState loop;
  RunRecorder recorder;
  RunRecording replay;
  std::string error;
  if (options.replayPath) {
    if (!LoadRunRecording(FromStartFolder(options.replayPath).c_str(), replay, error)) {
      std::fprintf(stderr, "kelvaro: %s\n", error.c_str());
      return kExitFileProblem;
    }
    loop.replay = &replay;
    loop.printDigests = true;
  }
  if (options.recordPath) {
    // Checked before anything starts; the file itself is made once the game runs, so that a
    // run stopped before that (at the full-screen question) leaves no empty recording.
    if (!recorder.Open(FromStartFolder(options.recordPath).c_str(), error)) {
      std::fprintf(stderr, "kelvaro: %s\n", error.c_str());
      return kExitFileProblem;
    }
    loop.recorder = &recorder;
    loop.printDigests = true;
  }

  gGame.windowedThisRun = options.windowed;
  // A replay is watched as the settings say, without the full-screen question.
  if (options.replayPath && options.windowed == -1 &&
      gGame.profile.settings.display == DisplayMode::Ask) {
    gGame.windowedThisRun = 1;
  }
  loop.practiceSpell = options.practiceSpell;

  if (!EnterDataFolder()) return kExitFileProblem;
  // Every fight and practice played is kept (the shelf is opened once the game has started);
  // a watched recording is not kept again.
  ReplayKeeper keeper;
  if (options.replayPath == nullptr) loop.keeper = &keeper;
  // Watching in the window, from the list or from --replay; the room for an hour's run is
  // taken now.
  ReplayViewer viewer;
  if (!options.headless) {
    viewer.Reserve(60 * 60 * 60);
    loop.viewer = &viewer;
  }
  std::unique_ptr<PlatformBackend> backend;
  if (options.headless) {
    auto headless = std::make_unique<RecordingBackend>();
    headless->recording = false;
    headless->clockFollowsPresents = true;
    backend = std::move(headless);
  } else {
    backend = MakeSdlBackend(display);
  }
  UseBackend(backend.get());
  int result = RunGame(gGame, loop);
  UseBackend(nullptr);
  if (result != 0) return result;
  switch (loop.outcome) {
    case RunOutcome::Ended:
      return 0;
    case RunOutcome::RecordingFailed:
      return kExitFileProblem;
    case RunOutcome::ReplayDiffers:
      return kExitReplayDiffers;
    case RunOutcome::ReplayCutShort:
      return kExitReplayCutShort;
  }
  return 0;
}
