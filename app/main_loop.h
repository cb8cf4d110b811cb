// Start-up, the main loop and shutdown of the game, on whichever backend was chosen.
#pragma once

struct GameContext;

// The archive key the assets were packed with; set by the build.
#ifndef KELVARO_ARCHIVE_KEY
#define KELVARO_ARCHIVE_KEY "kelvaro"
#endif

#include <cstddef>
#include <cstdint>

#include "app/screenshot.h"

class RunRecorder;
class ReplayKeeper;
class ReplayViewer;
struct RunRecording;
struct RunStart;

// How a run ended, as far as its recording is concerned.
enum class RunOutcome {
  Ended,            // the window was closed, a stop was asked for, or a replay came to its end
  RecordingFailed,  // the recording could not be made or written
  ReplayDiffers,    // a state digest of the replay differs from the one stored in the recording
  ReplayCutShort,   // the recording has no end marker: it was replayed as far as it goes
};

// What ended the loop before its own end (a replay running out of passes is its own end).
enum class RunStop {
  None,
  WindowClosed,
  StopAsked,      // SIGTERM, SIGINT or SIGHUP (stop_request.h)
  OutputClosed,   // a digest could not be printed
  LeftByWatcher,  // the viewer's menu left the replay
};

struct MainLoopState {
  int lastSecond = 0;
  int passesThisSecond = 0;
  bool snapshotKeyWasDown = false;
  ScreenshotNote screenshotNote;

  // Recorded runs: pad 0 is written to `recorder` after every poll, or read from `replay` in
  // place of the poll; the loop ends with the recording. Every 300 updates the state digest is
  // stored in the recording, or checked against the one stored in the replay.
  RunRecorder* recorder = nullptr;
  const RunRecording* replay = nullptr;
  size_t replayPass = 0;
  bool printDigests = false;  // the state digests on standard output, too
  // Every fight and practice played (not watched) is kept on the player's replay shelf.
  ReplayKeeper* keeper = nullptr;
  // Replays watched in the window: a run chosen in the list, or the one given to --replay.
  ReplayViewer* viewer = nullptr;
  int updates = 0;

  RunOutcome outcome = RunOutcome::Ended;
  RunStop stoppedBy = RunStop::None;
  // Where a replay differed: the update, the stored digest and the replayed one.
  int differsAt = 0;
  uint64_t recordedDigest = 0, replayedDigest = 0;
  // A run that begins in spell practice at this spell (1..5); a replay takes it from the
  // recording.
  int practiceSpell = 0;
  // The controls as last shown on the page (see ShowControlsLine).
  char controlsLine[512] = {};
};

// What RunGame ends with; the program returns it as its exit status.
constexpr int kRunEnded = 0;  // the window was closed, or the replay came to its end
// A picture or effect the game needs cannot be read; nothing was shown.
constexpr int kRunBrokenAssets = 5;
constexpr int kRunNoPlatform = -1;  // the platform cannot start (exit status 255)

// Start-up steps 1..21; false when the platform could not start (nothing else was done).
bool StartUp(GameContext& game);
// One pass of the main loop; false once the window has been closed, a stop was asked for
// (stop_request.h), the replay has ended or differs from its recording.
bool RunMainLoopPass(GameContext& game, MainLoopState& loop);
// After a frame is drawn and before it is shown: a screenshot at a fresh press of the
// screenshot key (`keyDown`: held now), then the note that one was saved, while it lasts.
void TakeScreenshotOnPress(MainLoopState& loop, bool keyDown);
// One frame shown, for the frames-per-second figure the HUD shows (the viewer's frames too).
void CountFrame(GameContext& game, MainLoopState& loop);
void ShutDown(GameContext& game);
// After start-up: a replay replaces the run's random seed with the recorded one and says if
// it was made with other assets, another build or was cut short; a recording makes its file
// and writes its header; then a practice run begins. False (with the outcome RecordingFailed, told
// on standard error) if the recording cannot be made.
bool BeginRun(GameContext& game, MainLoopState& loop);
// A kept run's replay begins as the pass that began the run left the game: its buttons held as
// long as they had been, the game (or the practice) started, and the rest of that update (none
// for a practice begun before the first update), with the spell history the run began with.
void StartKeptRun(GameContext& game, const RunStart& start);
// After the last pass: the final digest is printed, stored in the recording's trailer, or
// checked against the replay's; sets `loop.outcome`. A replay ends with one verdict line on
// standard error: it checked out, where it differs, that the recording was cut short, or where
// it was stopped. A replay whose window was closed before the recording's end prints no end
// digest: its state there is not the end of the recorded run.
void EndRun(GameContext& game, MainLoopState& loop);
// The check of the game's assets, start-up, the run until the window closes (or a stop is
// asked for, or the replay ends), shutdown: kRunEnded with `loop.outcome` saying how the run
// ended, or another kRun... result, first told on standard error.
int RunGame(GameContext& game, MainLoopState& loop);
// Prints "update N digest HEX" for the state after `loop.updates` updates and flushes; false
// if standard output cannot be written (closed).
bool PrintStateDigest(uint64_t digest, const MainLoopState& loop);
