// Watching a recorded run in the window, as it was played (its music and effects, the HUD),
// with a small mark that it is a replay and a bar at the foot that shows where it is.
//
//   focus held        fast forward: 4 times, 16 times once held for two seconds
//   down held         half speed
//   up                pause; while paused, focus steps one update
//   left, right       ten seconds back or forward (back: the run is simulated again from its
//                     start, silently, to the same state a straight watch has there); the
//                     music follows to its place there
//   pause button      a small menu: watch on, watch from the start, back to the list (close,
//                     for a run given on the command line)
//
// Beside the bar, the time of the run watched and its whole time; under the mark, the speed
// while it is not 1x. A practice's result shows the spell history the run began with.
//
// The stored digests are checked as the run is watched: a run that does not reproduce stops at
// that update with a line saying so. Watched from the list, the run's end (or the menu) leads
// back to the list; given on the command line, the program ends with the run as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "input/input.h"
#include "platform/platform.h"
#include "profile/settings.h"
#include "profile/spell_history.h"
#include "replay/files/run_recording.h"

struct GameContext;
struct RunState;

class ReplayViewer {
 public:
  static constexpr int kJumpUpdates = 600;     // ten seconds
  static constexpr int kFastHoldFrames = 120;  // held this long, fast forward goes faster
  static constexpr int kEndFrames = 120;       // the last picture rests this long at the end

  ReplayViewer();
  ~ReplayViewer();
  // Takes the room for a run of up to `passes` updates now, so that watching one from the list
  // allocates nothing.
  void Reserve(size_t passes);

  // Begins watching the kept run at `path` from the list; false, with nothing changed, when it
  // cannot be read.
  bool Watch(GameContext& game, RunState& loop, const char* path);
  // Watches the recording given on the command line, which BeginRun has begun.
  void WatchGiven(GameContext& game, RunState& loop);
  bool watching() const { return watching_; }

  // One frame of watching: the viewer's controls, as many updates as the speed asks, the
  // picture. False when the program's loop ends (the window closed, a stop asked for, or the
  // end of a run given on the command line).
  bool Frame(GameContext& game, RunState& loop);

  // What the controls do, for the frame and for tests. Runs up to `count` updates, the picture
  // drawn after the last only (`drawLast`); false once the run has ended or stopped.
  bool Advance(GameContext& game, RunState& loop, int count, bool drawLast = false);
  // Goes to update `update` of the run (clamped to it), silently; false for a jump back in a
  // recording that cannot be started again (the first formats begin at the program's start).
  bool JumpTo(GameContext& game, RunState& loop, size_t update);
  // Back to the list, the game as the player left it there.
  void Leave(GameContext& game, RunState& loop);
  // The program ends while a run chosen in the list is watched: the watch leaves nothing behind
  // (the history as it was) and is no replay whose verdict the program tells.
  void EndWithTheProgram(GameContext& game, RunState& loop);

  bool ended(const RunState& loop) const;
  int differsAt() const { return differsAt_; }
  bool paused = false;
  bool menuOpen = false;
  int menuCursor = 0;

 private:
  void Restart(GameContext& game, RunState& loop);
  bool StepOne(GameContext& game, RunState& loop, bool drawn);
  void Begin(GameContext& game, RunState& loop);
  void UpdateControls(GameContext& game, RunState& loop, int& count);
  void DrawOverlay(GameContext& game, const RunState& loop, int speed);

  RunRecording own_;
  std::vector<uint8_t> bytes_;
  const RunRecording* recording_ = nullptr;
  bool watching_ = false;
  bool fromList_ = false;
  Input controls_;
  SpellHistory historyBefore_;
  PracticeOpening openingBefore_ = PracticeOpening::Full;
  int savedUpdates_ = 0;
  int differsAt_ = -1;
  int printedUpTo_ = 0;
  int endFrames_ = 0;
  int halfTick_ = 0;
  int shownFrames_ = 0;
  int noteFrames_ = 0;
  bool offSpeed_ = false;  // the last frame was not at normal speed
  FontHandle font_ = -1;
};
