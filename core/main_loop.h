// Start-up, the main loop and shutdown of the game, on whichever backend was chosen.
#pragma once

struct GameContext;

// The archive key the assets were packed with; set by the build.
#ifndef KELVARO_ARCHIVE_KEY
#define KELVARO_ARCHIVE_KEY "kelvaro"
#endif

#include <cstddef>

class RunRecorder;
struct RunRecording;

struct MainLoopState {
  int lastSecond = 0;
  int passesThisSecond = 0;
  bool snapshotKeyWasDown = false;

  // Recorded runs: pad 0 is written to `recorder` after every poll, or read from `replay` in
  // place of the poll; the loop ends with the recording.
  RunRecorder* recorder = nullptr;
  const RunRecording* replay = nullptr;
  size_t replayPass = 0;
  bool printDigests = false;  // the state digest every 300 updates, on standard output
  int updates = 0;
};

// What RunGame ends with; the program returns it as its exit status.
constexpr int kRunEnded = 0;  // the window was closed, or the replay came to its end
// A picture or effect the game needs cannot be read; nothing was shown.
constexpr int kRunBrokenAssets = 3;
constexpr int kRunNoPlatform = -1;  // the platform cannot start (exit status 255)

// Start-up steps 1..21; false when the platform could not start (nothing else was done).
bool StartUp(GameContext& game);
// One pass of the main loop; false once the window has been closed.
bool RunMainLoopPass(GameContext& game, MainLoopState& loop);
void ShutDown(GameContext& game);
// After start-up: a replay replaces the run's random seed with the recorded one, and a
// recording writes the run's seed as its header.
void BeginRun(GameContext& game, MainLoopState& loop);
// The check of the game's assets, start-up, the loop until the window closes (or the replay
// ends), shutdown. One of the kRun... results; a failure is first told on standard error.
int RunGame(GameContext& game, MainLoopState& loop);
// Prints "update N digest HEX" for the state after `loop.updates` updates.
void PrintStateDigest(const GameContext& game, const MainLoopState& loop);
