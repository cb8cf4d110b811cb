// The program's entry point: finds the game's data, picks the platform and runs the game from
// the data folder.
//
//   kelvaro                          play
//   kelvaro --record FILE            play, and record the run into FILE
//   kelvaro --replay FILE            watch a recorded run in the window
//   kelvaro --replay FILE --headless replay it with no window and no sound, at full speed
//
// Recording and replaying print a digest of the game state every 300 updates and at the end,
// so that two plays of one recording can be compared. The game's data is looked for next to the
// program, then in ../share/kelvaro relative to it (platform/install_folders.h).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "core/game_context.h"
#include "core/main_loop.h"
#include "core/run_recording.h"
#include "core/screenshot.h"
#include "platform/install_folders.h"
#include "platform/recording_backend.h"
#include "platform/sdl/sdl_backend.h"

namespace {
struct Options {
  const char* recordPath = nullptr;
  const char* replayPath = nullptr;
  bool headless = false;
};

constexpr char kUsage[] =
    "usage: kelvaro [--record FILE | --replay FILE [--headless]]\n"
    "  --record FILE  record the run (seed and buttons) into FILE\n"
    "  --replay FILE  play a recorded run back\n"
    "  --headless     with --replay: no window, no sound, full speed\n";

// Returns false (after saying why) for arguments the program does not understand.
bool ParseOptions(int argc, char** argv, Options& options, bool& helpOnly) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      helpOnly = true;
      return true;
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
    } else {
      std::fprintf(stderr, "kelvaro: unknown option \"%s\"\n", arg);
      return false;
    }
  }
  if (options.recordPath && options.replayPath) {
    std::fprintf(stderr, "kelvaro: --record and --replay cannot be used together\n");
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
    std::fprintf(stderr, "kelvaro: cannot enter the data folder %s: %s\n", search.found.c_str(),
                 failure.message().c_str());
    return false;
  }
  std::filesystem::path screenshots = ScreenshotFolderFor(programFolder, search.besideProgram);
  // Made now, so that the first press of P finds it; if it cannot be made, saving fails later.
  std::filesystem::create_directories(screenshots, failure);
  SetScreenshotFolder(screenshots.c_str());
  return true;
}

// Paths on the command line are meant from where the program was started.
std::string FromStartFolder(const char* path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? std::string(path) : absolute.string();
}
}  // namespace

int main(int argc, char** argv) {
  Options options;
  bool helpOnly = false;
  if (!ParseOptions(argc, argv, options, helpOnly)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (helpOnly) {
    std::fputs(kUsage, stdout);
    return 0;
  }

  MainLoopState loop;
  RunRecorder recorder;
  RunRecording replay;
  std::string error;
  if (options.replayPath) {
    if (!LoadRunRecording(FromStartFolder(options.replayPath).c_str(), replay, error)) {
      std::fprintf(stderr, "kelvaro: %s\n", error.c_str());
      return 1;
    }
    loop.replay = &replay;
    loop.printDigests = true;
  }
  if (options.recordPath) {
    if (!recorder.Open(FromStartFolder(options.recordPath).c_str(), error)) {
      std::fprintf(stderr, "kelvaro: %s\n", error.c_str());
      return 1;
    }
    loop.recorder = &recorder;
    loop.printDigests = true;
  }

  if (!EnterDataFolder()) return 1;
  std::unique_ptr<PlatformBackend> backend;
  if (options.headless) {
    auto headless = std::make_unique<RecordingBackend>();
    headless->recording = false;
    headless->clockFollowsPresents = true;
    backend = std::move(headless);
  } else {
    backend = MakeSdlBackend();
  }
  UseBackend(backend.get());
  int result = RunGame(gGame, loop);
  UseBackend(nullptr);
  if (options.recordPath && !recorder.Close()) {
    std::fprintf(stderr, "kelvaro: the recording \"%s\" could not be written completely\n",
                 options.recordPath);
    if (result == 0) result = 1;
  }
  return result;
}
