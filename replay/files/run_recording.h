// Recorded runs: the random seed of the run and pad 0's buttons on every pass of the main loop,
// which is all it takes to play the same game again, and the state digests of the run, which
// let a replay check itself as it goes. The file's layout: recording_format.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "replay/files/recording_format.h"
#include "replay/files/replay_file.h"

// What a run was made with: the game's build and its asset archive.
struct RunOrigin {
  std::string build;
  uint64_t assetsSize = 0;
  uint64_t assetsHash = 0;
};

// zelvor.dat (or any file) as a RunOrigin's size and hash; 0 and 0 for a file that cannot be read.
void HashAssetFile(const char* path, uint64_t& size, uint64_t& hash);

class RunRecorder {
 public:
  ~RunRecorder();
  // Checks that a recording may be written at `path`: nothing is there yet, or an earlier
  // recording (or an empty file) that the new one replaces. Anything else (another file, a
  // folder, a link, a device) is refused with `error` set, and left alone. Nothing is written
  // yet: the file is made by Begin, once the game has started.
  bool Open(const char* path, std::string& error);
  // Makes the file and writes the header, once the run's seed is known; false with `error` set.
  // `practiceSpell` 1..5 for a run that begins in spell practice, else 0; `shortOpening` for a
  // run whose practices begin without the wait before the boss's entry.
  bool Begin(int seed, const RunOrigin& origin, std::string& error, int practiceSpell = 0,
             bool shortOpening = false);
  void Append(uint16_t buttons);
  // Stores the state digest after the last appended pass (every 300 passes) and flushes.
  void StoreDigest(uint64_t digest);
  // Writes the trailer and closes the file; false if anything could not be written.
  bool Finish(uint64_t endDigest);
  // Closes without a trailer: what was written reads as a run cut short.
  bool Close();
  const std::string& path() const { return path_; }

 private:
  void Write(const void* bytes, size_t size);
  void Flush();
  void Fail(int cause);
  std::string path_;
  FILE* file_ = nullptr;
  bool begun_ = false;
  bool failed_ = false;
  int cause_ = 0;
  uint32_t passes_ = 0;
};

struct RunRecording {
  int version = 0;
  int seed = 0;
  int practiceSpell = 0;      // versions 3 to 6: the spell the run began at in practice
  bool shortOpening = false;  // versions 4 to 6: practices began without the wait before the entry
  std::vector<uint16_t> passes;
  // digests[k]: the state digest after pass 300 (k + 1).
  std::vector<uint64_t> digests;
  // Version 2: what the run was made with, and its trailer.
  RunOrigin origin;
  bool hasTrailer = false;
  uint64_t endDigest = 0;
  // Versions 5 and 6: the state the run began in, and its tally from the trailer.
  RunStart start;
  RunTally tally;
  bool Kept() const { return version >= 5; }
  // Version 2 without its trailer: the run was cut short (a crash, a full disk).
  bool CutShort() const { return version >= 2 && !hasTrailer; }
  // Empties the recording, keeping the room its lists took (a replay read in play allocates
  // nothing when the room is there).
  void Clear();
};

// Reads a recording from memory; false with `error` set for bytes that are not one, or are
// damaged. A version 2 recording without its trailer reads as far as it goes.
bool ParseRunRecording(const uint8_t* bytes, size_t size, RunRecording& recording,
                       std::string& error);
// Reads a whole recording from a regular file (a FIFO or a device is refused, never waited
// on); false with `error` set, naming the file.
// `room`, when given, holds the file's bytes (and keeps its capacity from one load to the next).
bool LoadRunRecording(const char* path, RunRecording& recording, std::string& error,
                      std::vector<uint8_t>* room = nullptr);
