// Keeps every full fight and every practice as it is played: from the pass that starts it to the
// pass that leaves it (back at the title, a restart from the pause menu, the window closed), in a
// file of its own on the replay shelf. A file that cannot be made or written costs that run and
// one line on standard error, never the game. Allocates nothing after Use.
#pragma once

#include <cstdint>
#include <cstdio>

#include "replay/files/replay_file.h"

struct GameContext;
class ReplayShelf;

// What earlier games leave in the game that a new game does not reset, and that a run depends
// on: the boss's state between fights and the graze sparks still flying. A kept run stores it
// at its start; its replay puts it back.
size_t CaptureCarriedState(const GameContext& game, uint8_t* out, size_t room);
// False for bytes that are not such a state (the game is then left as it was).
bool ApplyCarriedState(GameContext& game, const uint8_t* bytes, size_t size);
// A kept run's replay begins as the pass that began the run left the game: its buttons held as
// long as they had been, the game (or the practice) started, and the rest of that update (none
// for a practice begun before the first update), with the spell history the run began with.
void StartKeptRun(GameContext& game, const RunStart& start);

class ReplayKeeper {
 public:
  ReplayKeeper();
  ~ReplayKeeper();
  // Keeps runs on `shelf`, made by this build with these assets.
  void Use(ReplayShelf* shelf, const char* build, uint64_t assetsSize, uint64_t assetsHash);
  bool inUse() const { return shelf_ != nullptr; }

  // After each update, with pad 0's buttons of the pass: the pass joins the run under way, and
  // every 300 passes the state's digest.
  void AfterUpdate(const GameContext& game, uint16_t buttons);
  // After the pass's picture: a run that ended in it is finished and listed, one that began in
  // it is begun.
  void AfterDraw(const GameContext& game);
  // A game started before the first pass (a practice asked for on the command line) is begun
  // here, as it stands: the first pass is already its first update.
  void BeforeFirstPass(const GameContext& game);
  // As the program ends: a run under way ends here, cut.
  void Close(const GameContext& game);

  bool recording() const { return fd_ >= 0; }
  // The clock of the runs' start times (seconds since 1970); tests set their own.
  int64_t (*clock)() = nullptr;
  FILE* messages = stderr;

 private:
  // What the game was after this pass, for the next to tell what changed.
  void See(const GameContext& game);
  void Begin(const GameContext& game, bool beforeUpdates);
  void Finish(const GameContext& game, RunEnd end);
  void Write(const void* bytes, size_t size);
  void Flush();
  void Fail(const char* what, int cause);

  ReplayShelf* shelf_ = nullptr;
  RunStart start_;
  RunTally tally_;
  char stem_[32] = {};
  char path_[4096 + 64] = {};
  int fd_ = -1;
  bool failed_ = false;
  uint32_t passes_ = 0;
  uint64_t written_ = 0;
  uint8_t buffer_[8192];
  size_t buffered_ = 0;
  // What the last pass left, to tell what this one changed.
  int seenGames_ = 0;
  int seenScene_ = 0;
  int seenLives_ = 0;
  int seenGrazes_ = 0;
  int seenCaptures_ = 0;
  bool wasInGame_ = false;
  uint16_t buttons_ = 0;
};
