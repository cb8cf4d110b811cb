// Start-up, the main loop and shutdown of the game, on whichever backend was chosen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/screenshot.h"
#include "replay/run_state.h"

struct GameContext;

// The main loop's own counters beside the run it plays.
struct MainLoopState : RunState {
  MainLoopState();

  int lastSecond = 0;
  int passesThisSecond = 0;
  bool snapshotKeyWasDown = false;
  ScreenshotNote screenshotNote;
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
