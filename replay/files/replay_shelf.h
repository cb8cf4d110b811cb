// The player's kept runs: the folder "replays" beside the spell history, one file a run (see
// replay_file.h), and an index of their summaries that a list reads at once. The files are the
// truth: at start the index is checked against the folder, and whatever it lacks or gets wrong
// is read again from the runs themselves; a damaged or missing index is rebuilt whole.
//
// The last kLastRuns runs are kept; older ones go as new ones come, except the runs the player
// marked to keep. A mark is the file's name (NAME.kept.krec), so it survives the index; so is
// the order the runs were kept in (the number after the dash, one more for each new run). That
// order, never the start time, says which run is older: a clock set back makes no new run look
// like the oldest.
//
// Marked runs never go. At most kMaxMarked are marked, so the list always has room for the
// last runs and a new one; should the folder hold more marked runs than that (brought from
// elsewhere), a new run is kept all the same, unlisted, and that is said once.
//
// Everything after Open works in the memory taken there: a run kept during play allocates
// nothing. Every step leaves the folder in a state the next start reads whole: a run's file is
// complete before it is listed, the index is replaced in one rename, and a file removed or
// added behind the index's back is found at the next start.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/system/save_file.h"
#include "replay/files/replay_file.h"

struct ShelfEntry {
  char stem[32] = {};     // the file's name without ".krec" or ".kept.krec"
  uint64_t sequence = 0;  // the order it was kept in (0: named before runs were numbered)
  uint64_t size = 0;
  int64_t modified = 0;  // the file's last change, nanoseconds since 1970
  bool kept = false;
  bool whole = false;
  bool damaged = false;
  int64_t startTime = 0;
  int practiceSpell = 0;
  RunTally tally;
  uint32_t passes = 0;
  uint64_t assetsSize = 0, assetsHash = 0, buildHash = 0;
};

// Why the last ToggleKept or Remove did nothing, for the list to say.
enum class ShelfProblem { None, FolderReadOnly, FileGone, TooManyMarked, Failed };

class ReplayShelf {
 public:
  static constexpr int kCapacity = 4096;
  static constexpr int kLastRuns = 30;
  // Room is left for the last runs and the one being played.
  static constexpr int kMaxMarked = kCapacity - kLastRuns - 1;

  ReplayShelf();
  ~ReplayShelf();
  ReplayShelf(ReplayShelf&&) = default;
  ReplayShelf& operator=(ReplayShelf&&) = default;

  // The folder "replays" in the player's data folder ($XDG_DATA_HOME/kelvaro, or its place under
  // HOME); false when there is none (nothing is then kept), after saying why on `report`.
  bool Locate(FILE* report = nullptr);
  // The folder itself (tests); false when its path is too long for the files in it.
  bool SetFolder(const char* folder);
  bool located() const { return folder_[0] != '\0'; }
  // Why there is no folder, for --info.
  const char* whyNotLocated() const { return whyNotLocated_; }
  // Opened, and its folder is there: runs may be kept.
  bool usable() const { return usable_; }
  const char* folder() const { return folder_; }

  // Makes the folder if need be, reads the index, checks it against the files and rebuilds what
  // it lacks, lets the oldest unmarked runs beyond kLastRuns go, and writes the index again when
  // it changed. What goes wrong is said on `report`.
  void Open(FILE* report);

  // Newest first.
  int count() const { return count_; }
  const ShelfEntry& entry(int i) const { return entries_[i]; }
  // The path of entry `i`'s file into `path`.
  void PathOf(int i, char* path, size_t room) const;
  static uint64_t HashBuild(const char* build);
  // When the run began, in local time ("2026-12-14 20:15"); empty when the system cannot say.
  static void DescribeStart(const ShelfEntry& entry, char* text, size_t room);
  // This build and its assets; a run made by another, or with other assets, is foreign.
  void SetHere(const char* build, uint64_t assetsSize, uint64_t assetsHash);
  bool IsForeign(int i) const;

  // A new run's file name (its stem, unused in the folder) for a run begun at `startTime`, next
  // in the order runs are kept; false when the folder cannot be made.
  bool NameNewRun(int64_t startTime, char* stem, size_t room);
  // A run's file is complete: it joins the list, the oldest unmarked runs beyond kLastRuns go,
  // and the index is written.
  void Added(const char* stem, const RunSummary& summary, uint64_t size);
  // Marks or unmarks entry `i` to keep (its file is renamed); false if it could not be, with
  // the reason in `problem`. A run whose file is gone leaves the list.
  bool ToggleKept(int i);
  // Removes entry `i` and its file; false, with the reason in `problem`, if it could not be.
  bool Remove(int i);
  ShelfProblem problem = ShelfProblem::None;
  int markedCount() const;

  // Writes the index if a save found the folder busy (another game saving): after a pass of
  // the main loop, and as the program ends (`waitMs` for the other game's lock).
  void SaveIndexIfDue(int waitMs = 0);
  bool indexDue() const { return indexDue_; }

  // How long the last Open took, in microseconds, and whether it read runs again.
  long openMicros = 0;
  int runsRead = 0;

  SaveFile indexFile;
  FILE* messages = stderr;

 private:
  // What Open's walk through the folder knows and finds.
  struct Walk {
    ReplayShelf* shelf;
    const ShelfEntry* listed;  // the index's runs, by stem
    int listedCount;
    bool changed;
    int matched;
    int unlisted;  // runs beyond the list's capacity
  };
  static void Visit(void* context, const char* name, uint64_t size, int64_t modified);
  void Sort();
  void Prune();
  void SaveIndex();
  size_t ComposeIndex(char* out, size_t room) const;
  bool ReadIndex(std::unique_ptr<ShelfEntry[]>& listed, int& listedCount, FILE* report);
  bool Insert(const ShelfEntry& entry);
  void EraseAt(int i);
  void SayFull(const char* stem);

  char folder_[SaveFile::kMaxPath] = {};
  const char* whyNotLocated_ = "no home folder";
  std::unique_ptr<ShelfEntry[]> entries_;
  int count_ = 0;
  uint64_t hereBuild_ = 0, hereAssetsSize_ = 0, hereAssetsHash_ = 0;
  bool usable_ = false;
  bool indexDue_ = false;
  int indexRetryIn_ = 0;
  bool toldFull_ = false;
  std::unique_ptr<char[]> indexText_;
  size_t indexRoom_ = 0;
};

// A file name that is one of ours: STEM.krec or STEM.kept.krec with a stem of our form.
bool ParseRunFileName(const char* name, char* stem, size_t room, bool& kept);
