// A run as the recordings see it, shared by the main loop and the viewer: what is recorded or
// replayed, how far it has come and how it ended. The shell's main loop holds one (its
// MainLoopState) and hands the replay machinery this part alone.
#pragma once

#include <cstddef>
#include <cstdint>

struct GameContext;
class RunRecorder;
class ReplayKeeper;
class ReplayViewer;
struct RunRecording;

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
  StopAsked,      // SIGTERM, SIGINT or SIGHUP (app/stop_request.h)
  OutputClosed,   // a digest could not be printed
  LeftByWatcher,  // the viewer's menu left the replay
};

struct RunState {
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

  // The shell's services that a watched run's frames take part in as the main loop's passes do
  // (the frames-per-second count; after the frame is drawn and before it is shown, the
  // screenshot at a fresh press of its key (`keyDown`: held now) and its note; a stop asked for
  // from outside). The main loop fills them in; a run without them does without.
  void (*countFrame)(GameContext& game, RunState& run) = nullptr;
  void (*screenshotOnPress)(RunState& run, bool keyDown) = nullptr;
  bool (*stopRequested)() = nullptr;
};
