// Start-up, the main loop and shutdown of the game, on whichever backend was chosen.
#pragma once

struct GameContext;

// The archive key the assets were packed with; set by the build.
#ifndef KELVARO_ARCHIVE_KEY
#define KELVARO_ARCHIVE_KEY "kelvaro"
#endif

struct MainLoopState {
  int lastSecond = 0;
  int passesThisSecond = 0;
  bool snapshotKeyWasDown = false;
};

// Start-up steps 1..21; false when the platform could not start (nothing else was done).
bool StartUp(GameContext& game);
// One pass of the main loop; false once the window has been closed.
bool RunMainLoopPass(GameContext& game, MainLoopState& loop);
void ShutDown(GameContext& game);
// Start-up, the loop until the window closes, shutdown: 0, or -1 if start-up failed.
int RunGame(GameContext& game);
