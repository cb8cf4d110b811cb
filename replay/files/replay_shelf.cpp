#include "replay/files/replay_shelf.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/quote_for_report.h"
#include "platform/system/bounded_file.h"
#include "platform/system/folder_files.h"

namespace {
constexpr char kIndexName[] = "index.txt";
// Version 2 lists each file's last change; an index of version 1 is rebuilt from the runs.
constexpr char kIndexFirstLine[] = "kelvaro-replays 2";
// One index line at most: the stem and sixteen numbers.
constexpr size_t kIndexLineRoom = 256;
// The number after a stem's dash is the order runs were kept in from this many digits on;
// shorter, it counted the runs begun within one second, before runs were numbered.
constexpr size_t kSequenceDigits = 6;

bool EndsWith(const char* text, size_t length, const char* end) {
  size_t n = std::strlen(end);
  return length >= n && std::memcmp(text + length - n, end, n) == 0;
}

// A stem is the start time's seconds, a dash and a number of the same second.
bool IsStem(const char* text, size_t length) {
  size_t dash = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '-' && dash == 0 && i > 0) {
      dash = i;
    } else if (text[i] < '0' || text[i] > '9') {
      return false;
    }
  }
  return dash > 0 && dash + 1 < length && length < sizeof(ShelfEntry{}.stem);
}

uint64_t SequenceOf(const char* stem) {
  const char* dash = std::strchr(stem, '-');
  if (dash == nullptr || std::strlen(dash + 1) < kSequenceDigits) return 0;
  return std::strtoull(dash + 1, nullptr, 10);
}

void FileName(const ShelfEntry& entry, char* name, size_t room) {
  std::snprintf(name, room, "%s%s", entry.stem, entry.kept ? ".kept.krec" : ".krec");
}

ShelfEntry EntryFrom(const char* stem, bool kept, const RunSummary& summary, uint64_t size,
                     int64_t modified) {
  ShelfEntry entry;
  std::snprintf(entry.stem, sizeof entry.stem, "%s", stem);
  entry.sequence = SequenceOf(stem);
  entry.size = size;
  entry.modified = modified;
  entry.kept = kept;
  entry.whole = summary.whole;
  entry.damaged = summary.damaged;
  // A file that cannot be read still has its name, which begins with its start time.
  entry.startTime = summary.damaged ? std::strtoll(stem, nullptr, 10) : summary.start.startTime;
  entry.practiceSpell = summary.start.practiceSpell;
  entry.tally = summary.tally;
  entry.passes = summary.passes;
  entry.assetsSize = summary.start.assetsSize;
  entry.assetsHash = summary.start.assetsHash;
  entry.buildHash = ReplayShelf::HashBuild(summary.start.build);
  return entry;
}

// The order runs were kept in; between runs named before they were numbered, their start.
bool NewerFirst(const ShelfEntry& a, const ShelfEntry& b) {
  if (a.sequence != b.sequence) return a.sequence > b.sequence;
  if (a.startTime != b.startTime) return a.startTime > b.startTime;
  // Within one second, the later number; numbers of unequal length compare by length first.
  size_t la = std::strlen(a.stem), lb = std::strlen(b.stem);
  if (la != lb) return la > lb;
  return std::strcmp(a.stem, b.stem) > 0;
}

bool ParseIndexLine(const char* line, ShelfEntry& entry) {
  char stem[sizeof entry.stem] = {};
  unsigned long long size = 0, assetsSize = 0, assetsHash = 0, buildHash = 0;
  long long start = 0, modified = 0;
  int kept = 0, whole = 0, damaged = 0, spell = 0, end = 0, captured = 0, lives = 0, continues = 0,
      grazes = 0;
  unsigned passes = 0;
  int got =
      std::sscanf(line, "%31s %d %llu %lld %d %d %lld %d %d %d %d %d %d %u %llu %llx %llx", stem,
                  &kept, &size, &modified, &whole, &damaged, &start, &spell, &end, &captured,
                  &lives, &continues, &grazes, &passes, &assetsSize, &assetsHash, &buildHash);
  if (got != 17 || !IsStem(stem, std::strlen(stem)) || kept < 0 || kept > 1 || whole < 0 ||
      whole > 1 || damaged < 0 || damaged > 1 || spell < 0 || spell > 5 || end < 0 ||
      end >= kRunEnds || captured < 0 || captured > 31 || lives < 0 || lives > 255 ||
      continues < 0 || continues > 255 || grazes < 0 || passes > kKeptMaxPasses) {
    return false;
  }
  std::snprintf(entry.stem, sizeof entry.stem, "%s", stem);
  entry.sequence = SequenceOf(stem);
  entry.kept = kept != 0;
  entry.size = size;
  entry.modified = modified;
  entry.whole = whole != 0;
  entry.damaged = damaged != 0;
  entry.startTime = start;
  entry.practiceSpell = spell;
  entry.tally.end = static_cast<RunEnd>(end);
  entry.tally.captured = static_cast<uint8_t>(captured);
  entry.tally.livesLost = lives;
  entry.tally.continues = continues;
  entry.tally.grazes = grazes;
  entry.passes = passes;
  entry.assetsSize = assetsSize;
  entry.assetsHash = assetsHash;
  entry.buildHash = buildHash;
  return true;
}
}  // namespace

bool ParseRunFileName(const char* name, char* stem, size_t room, bool& kept) {
  size_t length = std::strlen(name);
  size_t stemLength = 0;
  if (EndsWith(name, length, ".kept.krec")) {
    kept = true;
    stemLength = length - 10;
  } else if (EndsWith(name, length, ".krec")) {
    kept = false;
    stemLength = length - 5;
  } else {
    return false;
  }
  if (!IsStem(name, stemLength) || stemLength >= room) return false;
  std::memcpy(stem, name, stemLength);
  stem[stemLength] = '\0';
  return true;
}

ReplayShelf::ReplayShelf()
    : entries_(new ShelfEntry[kCapacity]),
      indexText_(new char[kCapacity * kIndexLineRoom + 256]),
      indexRoom_(kCapacity * kIndexLineRoom + 256) {
  indexFile.loses = "the list of replays";
}

ReplayShelf::~ReplayShelf() = default;

uint64_t ReplayShelf::HashBuild(const char* build) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const char* c = build; *c != '\0'; ++c) {
    hash = (hash ^ static_cast<uint8_t>(*c)) * 0x100000001b3ull;
  }
  return hash;
}

void ReplayShelf::SetHere(const char* build, uint64_t assetsSize, uint64_t assetsHash) {
  hereBuild_ = HashBuild(build);
  hereAssetsSize_ = assetsSize;
  hereAssetsHash_ = assetsHash;
}

bool ReplayShelf::IsForeign(int i) const {
  const ShelfEntry& e = entries_[i];
  return e.buildHash != hereBuild_ || e.assetsSize != hereAssetsSize_ ||
         e.assetsHash != hereAssetsHash_;
}

bool ReplayShelf::Locate(FILE* report) {
  // The data folder as the spell history finds it, with "replays" in the place of the file.
  SaveFile probe;
  probe.messages = report;
  probe.loses = "replays";
  if (!probe.Locate("XDG_DATA_HOME", ".local/share", "replays")) {
    folder_[0] = '\0';
    whyNotLocated_ = probe.whyNotLocated();
    return false;
  }
  if (SetFolder(probe.path())) return true;
  if (report != nullptr) {
    std::fprintf(report,
                 "kelvaro: the folder %s is too long a path for the replays in it; replays will "
                 "not be kept\n",
                 PrintablePath(probe.path()).text);
  }
  return false;
}

bool ReplayShelf::SetFolder(const char* folder) {
  std::snprintf(folder_, sizeof folder_, "%s", folder);
  indexFile.messages = messages;
  // The index's path is the longest the shelf names but the runs', which the room it leaves
  // takes in: when it fits, every file fits.
  if (std::strlen(folder) >= sizeof folder_ || !indexFile.SetPath(folder_, kIndexName)) {
    folder_[0] = '\0';
    whyNotLocated_ = "the path is too long";
    return false;
  }
  return true;
}

void ReplayShelf::DescribeStart(const ShelfEntry& entry, char* text, size_t room) {
  std::tm local{};
  if (room == 0) return;
  text[0] = '\0';
  if (LocalTimeOf(entry.startTime, local)) std::strftime(text, room, "%Y-%m-%d %H:%M", &local);
}

void ReplayShelf::PathOf(int i, char* path, size_t room) const {
  char name[64];
  FileName(entries_[i], name, sizeof name);
  std::snprintf(path, room, "%s/%s", folder_, name);
}

bool ReplayShelf::ReadIndex(std::unique_ptr<ShelfEntry[]>& listed, int& listedCount, FILE* report) {
  listedCount = 0;
  // Checked as every file of the player's: a FIFO in its place would hold the game for good,
  // and a huge file has no place in memory. Either way the runs say what the index would.
  BoundedFile file(indexFile.path(), indexRoom_ - 1);
  if (file.status != BoundedFile::Status::Open) {
    const char* why = file.status == BoundedFile::Status::NotAFile   ? "is not a plain file"
                      : file.status == BoundedFile::Status::TooLarge ? "is larger than any list"
                                                                     : nullptr;
    if (report != nullptr && why != nullptr) {
      std::fprintf(report, "kelvaro: %s %s; the list of replays is read from the runs themselves\n",
                   PrintablePath(indexFile.path()).text, why);
    }
    return false;
  }
  char* text = indexText_.get();
  size_t length = file.ReadAll(text);
  if (file.error != 0) return false;
  // Line by line; a line longer than any the shelf writes is damage.
  bool ok = false;
  for (size_t at = 0, number = 0; at < length; ++number) {
    const char* end = static_cast<const char*>(std::memchr(text + at, '\n', length - at));
    size_t lineLength = (end != nullptr ? static_cast<size_t>(end - text) : length) - at;
    char line[kIndexLineRoom];
    if (lineLength >= sizeof line || std::memchr(text + at, '\0', lineLength) != nullptr) {
      ok = false;
      break;
    }
    std::memcpy(line, text + at, lineLength);
    line[lineLength] = '\0';
    at += lineLength + 1;
    if (number == 0) {
      ok = std::strcmp(line, kIndexFirstLine) == 0;
      if (!ok) break;
      continue;
    }
    if (line[0] == '#' || line[0] == '\0') continue;
    if (listedCount >= kCapacity || !ParseIndexLine(line, listed[listedCount])) {
      ok = false;
      break;
    }
    ++listedCount;
  }
  if (!ok) listedCount = 0;
  return ok;
}

void ReplayShelf::Open(FILE* report) {
  auto began = std::chrono::steady_clock::now();
  count_ = 0;
  runsRead = 0;
  usable_ = false;
  if (!located()) return;
  if (int error = MakeFolders(folder_)) {
    if (report != nullptr) {
      // Missing folders on the way are made: what is missing is where a link points.
      std::fprintf(report, "kelvaro: replays cannot be kept: cannot make the folder %s: %s\n",
                   PrintablePath(folder_).text,
                   error == ENOENT ? "it, or a folder on its way, is a symbolic link to nothing"
                                   : std::strerror(error));
    }
    return;
  }
  std::unique_ptr<ShelfEntry[]> listed(new ShelfEntry[kCapacity]);
  int listedCount = 0;
  bool indexRead = ReadIndex(listed, listedCount, report);
  std::sort(listed.get(), listed.get() + listedCount, [](const ShelfEntry& a, const ShelfEntry& b) {
    return std::strcmp(a.stem, b.stem) < 0;
  });

  Walk walk{this, listed.get(), listedCount, !indexRead, 0, 0};
  if (int error = ListPlainFiles(folder_, &ReplayShelf::Visit, &walk)) {
    if (report != nullptr) {
      std::fprintf(report, "kelvaro: the replays in %s cannot be read: %s\n",
                   PrintablePath(folder_).text, std::strerror(error));
    }
    return;
  }
  bool changed = walk.changed;
  int matched = walk.matched;
  usable_ = true;
  if (matched != listedCount) changed = true;  // listed runs whose files are gone
  if (walk.unlisted > 0) SayFull(nullptr);
  Sort();
  int before = count_;
  Prune();
  if (changed || count_ != before) SaveIndex();
  openMicros = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now() - began)
                                     .count());
}

// One file of the folder, as Open walks it.
void ReplayShelf::Visit(void* context, const char* name, uint64_t size, int64_t modified) {
  Walk& walk = *static_cast<Walk*>(context);
  ReplayShelf& shelf = *walk.shelf;
  char path[SaveFile::kMaxPath + 64];
  std::snprintf(path, sizeof path, "%s/%s", shelf.folder_, name);
  // A temporary index a killed save left behind; one of a game still running is that game's,
  // in the middle of its save.
  if (shelf.indexFile.LeftByGoneGame(name)) {
    RemoveFile(path);
    return;
  }
  char stem[sizeof ShelfEntry{}.stem];
  bool kept = false;
  if (!ParseRunFileName(name, stem, sizeof stem, kept)) return;
  // A run killed before its first byte holds nothing to watch.
  if (size == 0 && !kept) {
    RemoveFile(path);
    walk.changed = true;
    return;
  }
  // More runs than the list holds stay in the folder as they are.
  if (shelf.count_ >= kCapacity) {
    ++walk.unlisted;
    return;
  }
  ShelfEntry probe;
  std::snprintf(probe.stem, sizeof probe.stem, "%s", stem);
  const ShelfEntry* known = std::lower_bound(
      walk.listed, walk.listed + walk.listedCount, probe,
      [](const ShelfEntry& a, const ShelfEntry& b) { return std::strcmp(a.stem, b.stem) < 0; });
  // A file rewritten to the same size (copied over from elsewhere, say) has changed since.
  bool inIndex = known != walk.listed + walk.listedCount && std::strcmp(known->stem, stem) == 0 &&
                 known->size == size && known->modified == modified && known->kept == kept;
  if (inIndex) {
    shelf.entries_[shelf.count_++] = *known;
    ++walk.matched;
    return;
  }
  // Not listed, or listed otherwise than it is: the file says what it holds.
  RunSummary summary = ReadRunSummary(path);
  shelf.entries_[shelf.count_++] = EntryFrom(stem, kept, summary, size, modified);
  ++shelf.runsRead;
  walk.changed = true;
}

void ReplayShelf::Sort() { std::sort(entries_.get(), entries_.get() + count_, NewerFirst); }

void ReplayShelf::EraseAt(int i) {
  for (int k = i; k + 1 < count_; ++k) entries_[k] = entries_[k + 1];
  --count_;
}

int ReplayShelf::markedCount() const {
  int marked = 0;
  for (int i = 0; i < count_; ++i) marked += entries_[i].kept ? 1 : 0;
  return marked;
}

bool ReplayShelf::Insert(const ShelfEntry& entry) {
  if (count_ >= kCapacity) {
    // Full: the oldest unmarked run makes room only when the new one pushes it out of the last
    // kLastRuns anyway. A marked run never goes.
    int unmarked = 0, oldest = -1;
    for (int k = 0; k < count_; ++k) {
      if (entries_[k].kept) continue;
      ++unmarked;
      oldest = k;
    }
    if (unmarked < kLastRuns) return false;
    char path[SaveFile::kMaxPath + 64];
    PathOf(oldest, path, sizeof path);
    if (int error = RemoveFile(path); error != 0 && error != ENOENT) return false;
    EraseAt(oldest);
  }
  int at = 0;
  while (at < count_ && NewerFirst(entries_[at], entry)) ++at;
  for (int k = count_; k > at; --k) entries_[k] = entries_[k - 1];
  entries_[at] = entry;
  ++count_;
  return true;
}

void ReplayShelf::SayFull(const char* stem) {
  if (toldFull_ || messages == nullptr) return;
  toldFull_ = true;
  if (stem != nullptr) {
    std::fprintf(messages,
                 "kelvaro: the list of replays is full of marked runs (%d); this run is kept as "
                 "%s/%s.krec, and listed once some are unmarked\n",
                 kCapacity, PrintablePath(folder_).text, stem);
  } else {
    std::fprintf(messages,
                 "kelvaro: %s holds more replays than the list's %d; the others stay in the "
                 "folder, unlisted\n",
                 PrintablePath(folder_).text, kCapacity);
  }
}

void ReplayShelf::Prune() {
  int unmarked = 0;
  for (int i = 0; i < count_;) {
    if (entries_[i].kept || ++unmarked <= kLastRuns) {
      ++i;
      continue;
    }
    char path[SaveFile::kMaxPath + 64];
    PathOf(i, path, sizeof path);
    if (int error = RemoveFile(path); error == 0 || error == ENOENT) {
      EraseAt(i);
    } else {
      ++i;  // it stays listed while it is there
    }
  }
}

size_t ReplayShelf::ComposeIndex(char* out, size_t room) const {
  size_t length = 0;
  auto add = [&](int n) {
    if (n < 0 || static_cast<size_t>(n) >= room - length) {
      length = room;
      return;
    }
    length += static_cast<size_t>(n);
  };
  add(std::snprintf(out, room,
                    "%s\n# The kept runs' summaries, newest first: rebuilt from the runs "
                    "themselves when lost.\n",
                    kIndexFirstLine));
  for (int i = 0; i < count_ && length < room; ++i) {
    const ShelfEntry& e = entries_[i];
    add(std::snprintf(
        out + length, room - length,
        "%s %d %llu %lld %d %d %lld %d %d %d %d %d %d %u %llu %llx %llx\n", e.stem, e.kept ? 1 : 0,
        static_cast<unsigned long long>(e.size), static_cast<long long>(e.modified),
        e.whole ? 1 : 0, e.damaged ? 1 : 0, static_cast<long long>(e.startTime), e.practiceSpell,
        static_cast<int>(e.tally.end), e.tally.captured, e.tally.livesLost, e.tally.continues,
        e.tally.grazes, e.passes, static_cast<unsigned long long>(e.assetsSize),
        static_cast<unsigned long long>(e.assetsHash),
        static_cast<unsigned long long>(e.buildHash)));
  }
  return length < room ? length : 0;
}

namespace {
// Passes before a save that found the folder busy is tried again: half a second.
constexpr int kBusyRetryPasses = 30;
}  // namespace

void ReplayShelf::SaveIndex() {
  indexDue_ = false;
  indexFile.Save(indexText_.get(), indexRoom_,
                 [this](char* out, size_t room) { return ComposeIndex(out, room); });
  // Another game is saving in the folder: this list is written a little later.
  if (indexFile.busy()) {
    indexDue_ = true;
    indexRetryIn_ = kBusyRetryPasses;
  }
}

void ReplayShelf::SaveIndexIfDue(int waitMs) {
  if (!indexDue_) return;
  if (waitMs == 0 && --indexRetryIn_ > 0) return;
  indexFile.lockWaitMs = waitMs;
  SaveIndex();
  indexFile.lockWaitMs = 0;
}

bool ReplayShelf::NameNewRun(int64_t startTime, char* stem, size_t room) {
  if (!located()) return false;
  // Next in the order of keeping, after every run listed.
  uint64_t sequence = 1;
  for (int i = 0; i < count_; ++i) sequence = std::max(sequence, entries_[i].sequence + 1);
  for (int n = 0; n < 1000; ++n, ++sequence) {
    int length =
        std::snprintf(stem, room, "%010lld-%0*llu", static_cast<long long>(startTime),
                      static_cast<int>(kSequenceDigits), static_cast<unsigned long long>(sequence));
    if (length < 0 || static_cast<size_t>(length) >= std::min(room, sizeof ShelfEntry{}.stem)) {
      return false;
    }
    char path[SaveFile::kMaxPath + 64];
    bool taken = false;
    for (const char* end : {".krec", ".kept.krec"}) {
      std::snprintf(path, sizeof path, "%s/%s%s", folder_, stem, end);
      if (NameIsTaken(path)) taken = true;
    }
    if (!taken) return true;
  }
  return false;
}

void ReplayShelf::Added(const char* stem, const RunSummary& summary, uint64_t size) {
  char path[SaveFile::kMaxPath + 64];
  std::snprintf(path, sizeof path, "%s/%s.krec", folder_, stem);
  // Its last change as the index keeps it; unknown, the next start reads the run again.
  uint64_t onDisk = 0;
  int64_t modified = 0;
  if (!PlainFileFacts(path, onDisk, modified) || onDisk != size) modified = 0;
  if (!Insert(EntryFrom(stem, false, summary, size, modified))) {
    SayFull(stem);
    return;
  }
  Prune();
  SaveIndex();
}

namespace {
ShelfProblem ProblemOf(int error) {
  switch (error) {
    case EROFS:
    case EACCES:
    case EPERM:
      return ShelfProblem::FolderReadOnly;
    case ENOENT:
      return ShelfProblem::FileGone;
    default:
      return ShelfProblem::Failed;
  }
}
}  // namespace

bool ReplayShelf::ToggleKept(int i) {
  problem = ShelfProblem::None;
  if (i < 0 || i >= count_) return false;
  if (!entries_[i].kept && markedCount() >= kMaxMarked) {
    problem = ShelfProblem::TooManyMarked;
    return false;
  }
  char from[SaveFile::kMaxPath + 64], to[SaveFile::kMaxPath + 64];
  PathOf(i, from, sizeof from);
  entries_[i].kept = !entries_[i].kept;
  PathOf(i, to, sizeof to);
  if (int error = RenameFile(from, to)) {
    // Already as asked, by another game meanwhile: the list follows.
    if (error == ENOENT && NameIsTaken(to)) {
      SaveIndex();
      return true;
    }
    entries_[i].kept = !entries_[i].kept;
    problem = ProblemOf(error);
    // Removed by hand: it leaves the list, as it would at the next start.
    if (problem == ShelfProblem::FileGone) {
      EraseAt(i);
      SaveIndex();
    }
    return false;
  }
  // An unmarked run stays until new runs push it out.
  SaveIndex();
  return true;
}

bool ReplayShelf::Remove(int i) {
  problem = ShelfProblem::None;
  if (i < 0 || i >= count_) return false;
  char path[SaveFile::kMaxPath + 64];
  PathOf(i, path, sizeof path);
  if (int error = RemoveFile(path); error != 0 && error != ENOENT) {
    problem = ProblemOf(error);
    return false;
  }
  EraseAt(i);
  SaveIndex();
  return true;
}
