// A kept run's file: the recording the game makes of every fight and every practice while it is
// played (versions 5 and 6 of the recording format: recording_format.h), and the summary a
// list of runs shows, read from the file's two ends without reading the passes between.
#pragma once

#include <cstddef>
#include <cstdint>

#include "profile/spell_history.h"

constexpr int kStartButtons = 16;
// Room for what earlier games left behind: the boss's state and the graze sparks.
constexpr size_t kCarriedMaxBytes = 16384;
constexpr size_t kKeptHeader5FixedBytes = 8 + 4 + 4 + 8 + 2 + 2 * kStartButtons + 1 + 1 + 8 + 8 + 1;
constexpr size_t kKeptHeaderFixedBytes = kKeptHeader5FixedBytes + 1 + 4 * 4 * kSpells;
constexpr size_t kKeptTrailerBytes = 8 + 4 + 8 + 1 + 1 + 1 + 1 + 4;
constexpr size_t kKeptHeaderMaxBytes = kKeptHeaderFixedBytes + 2 + kCarriedMaxBytes + 1 + 255;

// How a kept run ended. Cut: the window was closed, or the game was stopped or killed, in it.
enum class RunEnd : uint8_t { Cut = 0, Cleared = 1, GameOver = 2, GivenUp = 3 };
constexpr int kRunEnds = 4;

// What the game's state was as the run began, beyond the seed: a replay starts from it.
struct RunStart {
  int version = 6;  // of the kept header it was read from
  int seed = 0;
  int practiceSpell = 0;  // 0: a full fight
  int64_t startTime = 0;
  uint16_t buttons = 0;
  uint16_t heldFrames[kStartButtons] = {};
  int whiteFade = 0;
  int menuCursor = 0;
  uint64_t assetsSize = 0;
  uint64_t assetsHash = 0;
  bool shortOpening = false;  // practices began without the wait before the boss's entry
  // The game was started before the first update (a practice the command line asked for), not
  // in the update of the pass that began the run.
  bool beforeUpdates = false;
  bool historyKnown = true;  // false for a version 5 file
  SpellHistory history;
  uint16_t carriedBytes = 0;
  uint8_t carried[kCarriedMaxBytes] = {};
  char build[256] = {};
};

struct RunTally {
  RunEnd end = RunEnd::Cut;
  uint8_t captured = 0;
  int livesLost = 0;
  int continues = 0;
  int grazes = 0;
};

// Writes the header into `out` (room for kKeptHeaderMaxBytes); returns its length.
size_t ComposeKeptHeader(const RunStart& start, uint8_t* out);
// Writes the trailer into `out` (room for kKeptTrailerBytes).
void ComposeKeptTrailer(uint32_t passes, uint64_t endDigest, const RunTally& tally, uint8_t* out);
// Reads a header; false for bytes that are not a version 5 or 6 header. `headerBytes` is its
// length.
bool ParseKeptHeader(const uint8_t* bytes, size_t size, RunStart& start, size_t& headerBytes);
// Reads a trailer from its first byte; false when the bytes are not one.
bool ParseKeptTrailer(const uint8_t* bytes, uint32_t& passes, uint64_t& endDigest, RunTally& tally);
// The passes in a body of `bodyBytes` (groups of 300 passes and a digest).
uint32_t PassesInBody(uint64_t bodyBytes);
constexpr uint64_t BodyBytesFor(uint64_t passes) { return 2 * passes + 8 * (passes / 300); }
// A day of play at 60 passes a second: the longest run any recording holds, kept or made with
// --record (replay/files/run_recording.cpp reads no longer one); a file longer is no run of ours.
constexpr uint32_t kKeptMaxPasses = 60 * 60 * 60 * 24;

// The recordings' numbers: `count` bytes, the lowest first.
uint64_t GetLittle(const uint8_t* bytes, int count);
void PutLittle(uint8_t* bytes, uint64_t value, int count);

// What the list of kept runs shows of one file.
struct RunSummary {
  RunStart start;
  RunTally tally;
  uint32_t passes = 0;
  bool whole = false;    // it has its end marker
  bool damaged = false;  // not a kept run the game can read
};

// Reads the summary from the file at `path`: its header, and its end when that is a trailer
// (otherwise the run was cut short, and its length comes from its size). Allocates nothing. A
// file that cannot be read, is not a kept run, or is longer than any run can be is `damaged`:
// a summary never claims more than the file can hold.
RunSummary ReadRunSummary(const char* path, uint64_t* fileSize = nullptr);
