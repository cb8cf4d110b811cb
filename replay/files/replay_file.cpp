/*
 * Turns the start, end and length of a recorded run into bytes and back. Numbers go through
 * PutLittle and GetLittle at fixed offsets, so each compose function and its parse function must
 * change together. Headers are written as version 6 and read as 5 or 6; both versions share one
 * trailer. ReadRunSummary parses the header first, because its length tells where the body begins,
 * then tries the last bytes as a trailer and falls back on the body's size when they are none.
 */
#include "replay/files/replay_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/system/folder_files.h"

namespace {
constexpr uint8_t kMagic5[8] = {'K', 'E', 'L', 'V', 'R', 'E', 'C', '5'};
constexpr uint8_t kMagic[8] = {'K', 'E', 'L', 'V', 'R', 'E', 'C', '6'};
constexpr uint8_t kTrailerMagic[8] = {'K', 'E', 'L', 'V', 'E', 'N', 'D', '5'};
// 300 passes of two bytes each, then an eight-byte digest: 608 bytes.
constexpr uint64_t kGroupBytes = 2 * 300 + 8;
// Version 6 inserts its extra fields here, at byte 77, where a version 5 header already has the
// length of the carried bytes.
constexpr size_t kBeganAt = kKeptHeader5FixedBytes;
constexpr size_t kHistoryAt = kBeganAt + 1;

// The history's counts in their order in the header, for both directions.
template <class History, class Visit>
void VisitHistory(History& history, Visit&& visit) {
  // This order is the file's layout: changing it would make existing recordings read back with
  // their counts swapped.
  for (auto& tally : history.fight) visit(tally.tries), visit(tally.captures);
  for (auto& tally : history.practice) visit(tally.tries), visit(tally.captures);
}
}  // namespace

// Goes from the highest byte down: {0x34, 0x12} gives 0x12, then 0x1234. A count above 8 would
// push the first bytes read out of the value.
uint64_t GetLittle(const uint8_t* bytes, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}
// Bits beyond `count` bytes are dropped silently, so callers clamp or cast first where that
// matters.
void PutLittle(uint8_t* bytes, uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

size_t ComposeKeptHeader(const RunStart& start, uint8_t* out) {
  std::memcpy(out, kMagic, sizeof kMagic);
  PutLittle(out + 8, static_cast<uint32_t>(start.seed), 4);
  // Must be 0 to 5: ParseKeptHeader rejects the whole header for anything else, and a negative
  // number arrives there as a huge one.
  PutLittle(out + 12, static_cast<uint32_t>(start.practiceSpell), 4);
  PutLittle(out + 16, static_cast<uint64_t>(start.startTime), 8);
  PutLittle(out + 24, start.buttons, 2);
  for (int b = 0; b < kStartButtons; ++b) PutLittle(out + 26 + 2 * b, start.heldFrames[b], 2);
  // Clamped before narrowing: a bare cast would turn 300 into 44, where this stores 255.
  out[58] = static_cast<uint8_t>(std::clamp(start.whiteFade, 0, 255));
  out[59] = static_cast<uint8_t>(std::clamp(start.menuCursor, 0, 255));
  // Bytes 60..75: the assets' size and hash; 76, the opening.
  PutLittle(out + 60, start.assetsSize, 8);
  PutLittle(out + 68, start.assetsHash, 8);
  out[76] = start.shortOpening ? 1 : 0;
  out[kBeganAt] = start.beforeUpdates ? 1 : 0;
  size_t at = kHistoryAt;
  VisitHistory(start.history, [&](int count) {
    // The same limit ParseKeptHeader checks, so an oversized count cannot make the header
    // unreadable.
    PutLittle(out + at, static_cast<uint32_t>(std::clamp(count, 0, kMaxHistoryCount)), 4);
    at += 4;
  });
  size_t carried = std::min<size_t>(start.carriedBytes, kCarriedMaxBytes);
  PutLittle(out + at, carried, 2);
  std::memcpy(out + at + 2, start.carried, carried);
  at += 2 + carried;
  // At most 255, so the length fits its single byte. The terminator is not stored; the parser puts
  // it back.
  size_t identity = strnlen(start.build, sizeof start.build - 1);
  out[at] = static_cast<uint8_t>(identity);
  std::memcpy(out + at + 1, start.build, identity);
  return at + 1 + identity;
}

void ComposeKeptTrailer(uint32_t passes, uint64_t endDigest, const RunTally& tally, uint8_t* out) {
  std::memcpy(out, kTrailerMagic, sizeof kTrailerMagic);
  PutLittle(out + 8, passes, 4);
  PutLittle(out + 12, endDigest, 8);
  out[20] = static_cast<uint8_t>(tally.end);
  out[21] = tally.captured;
  out[22] = static_cast<uint8_t>(std::clamp(tally.livesLost, 0, 255));
  out[23] = static_cast<uint8_t>(std::clamp(tally.continues, 0, 255));
  // Only negatives are caught here; the upper limit is applied on reading.
  PutLittle(out + 24, static_cast<uint32_t>(std::max(tally.grazes, 0)), 4);
}

// Everything is checked before anything is stored, so on false `start` and `headerBytes` are
// unchanged.
bool ParseKeptHeader(const uint8_t* bytes, size_t size, RunStart& start, size_t& headerBytes) {
  int version = 0;
  if (size >= sizeof kMagic && std::memcmp(bytes, kMagic, sizeof kMagic) == 0) version = 6;
  if (size >= sizeof kMagic5 && std::memcmp(bytes, kMagic5, sizeof kMagic5) == 0) version = 5;
  size_t fixed = version == 6 ? kKeptHeaderFixedBytes : kKeptHeader5FixedBytes;
  if (version == 0 || size < fixed + 2) return false;
  // Two bytes: any size_t holds them.
  size_t carried = static_cast<size_t>(GetLittle(bytes + fixed, 2));
  // Position of the identity's length byte; it is read only once the size is known to reach it.
  size_t at = fixed + 2 + carried;
  if (carried > kCarriedMaxBytes || size < at + 1) return false;
  size_t identity = bytes[at];
  if (size < at + 1 + identity) return false;
  const uint8_t* text = bytes + at + 1;
  // Shown on screen and in messages: plain printable characters only.
  if (!std::all_of(text, text + identity, [](uint8_t c) { return c >= 0x20 && c < 0x7f; })) {
    return false;
  }
  uint64_t spell = GetLittle(bytes + 12, 4);
  if (spell > 5 || bytes[76] > 1) return false;
  if (version == 6) {
    if (bytes[kBeganAt] > 1) return false;
    bool counts = true;
    // VisitHistory must visit exactly this many counts, the number the fixed header size has room
    // for.
    for (size_t k = 0; k < 4 * kSpells; ++k) {
      counts = counts && GetLittle(bytes + kHistoryAt + 4 * k, 4) <= kMaxHistoryCount;
    }
    if (!counts) return false;
  }
  start.version = version;
  start.seed = static_cast<int>(GetLittle(bytes + 8, 4));
  start.practiceSpell = static_cast<int>(spell);
  start.startTime = static_cast<int64_t>(GetLittle(bytes + 16, 8));
  start.buttons = static_cast<uint16_t>(GetLittle(bytes + 24, 2));
  for (int b = 0; b < kStartButtons; ++b) {
    start.heldFrames[b] = static_cast<uint16_t>(GetLittle(bytes + 26 + 2 * b, 2));
  }
  start.whiteFade = bytes[58];
  start.menuCursor = bytes[59];
  start.assetsSize = GetLittle(bytes + 60, 8);
  start.assetsHash = GetLittle(bytes + 68, 8);
  start.shortOpening = bytes[76] == 1;
  start.beforeUpdates = version == 6 && bytes[kBeganAt] == 1;
  start.historyKnown = version == 6;
  // Clears counts from an earlier use of `start`; a version 5 file leaves them at zero.
  start.history = SpellHistory{};
  if (version == 6) {
    size_t count = kHistoryAt;
    VisitHistory(start.history, [&](int& value) {
      value = static_cast<int>(GetLittle(bytes + count, 4));
      count += 4;
    });
  }
  start.carriedBytes = static_cast<uint16_t>(carried);
  std::memcpy(start.carried, bytes + fixed + 2, carried);
  std::memcpy(start.build, text, identity);
  start.build[identity] = '\0';
  headerBytes = at + 1 + identity;
  return true;
}

// Takes no size: the caller must supply kKeptTrailerBytes readable bytes.
bool ParseKeptTrailer(const uint8_t* bytes, uint32_t& passes, uint64_t& endDigest,
                      RunTally& tally) {
  if (std::memcmp(bytes, kTrailerMagic, sizeof kTrailerMagic) != 0) return false;
  // Checked before the cast, so `tally.end` always holds a named RunEnd.
  if (bytes[20] >= kRunEnds || bytes[21] > 31) return false;
  passes = static_cast<uint32_t>(GetLittle(bytes + 8, 4));
  endDigest = GetLittle(bytes + 12, 8);
  tally.end = static_cast<RunEnd>(bytes[20]);
  tally.captured = bytes[21];
  tally.livesLost = bytes[22];
  tally.continues = bytes[23];
  // Capped so that a large stored value cannot turn negative as an int.
  tally.grazes = static_cast<int>(std::min<uint64_t>(GetLittle(bytes + 24, 4), 99999999));
  return true;
}

// Inverse of BodyBytesFor for a run cut anywhere. 1000 bytes are one group and 392 over: 300 + 196
// = 496 passes. Capping the rest at 600 keeps a half-written digest from counting as passes, and
// an odd last byte is dropped.
uint32_t PassesInBody(uint64_t bodyBytes) {
  uint64_t groups = bodyBytes / kGroupBytes;
  uint64_t rest = std::min<uint64_t>(bodyBytes % kGroupBytes, 600);
  return static_cast<uint32_t>(std::min<uint64_t>(groups * 300 + rest / 2, UINT32_MAX));
}

RunSummary ReadRunSummary(const char* path, uint64_t* fileSize) {
  RunSummary summary;
  // Holds for every early return; cleared once the header parses.
  summary.damaged = true;
  if (fileSize != nullptr) *fileSize = 0;
  uint64_t size = 0;
  int fd = OpenPlainFileToRead(path, size);
  if (fd < 0) return summary;
  uint8_t head[kKeptHeaderMaxBytes];
  size_t got = 0, headerBytes = 0;
  if (!ReadFileAt(fd, head, sizeof head, 0, got) ||
      !ParseKeptHeader(head, got, summary.start, headerBytes)) {
    CloseFile(fd);
    return summary;
  }
  if (fileSize != nullptr) *fileSize = size;
  uint64_t body = size - headerBytes;
  summary.damaged = false;
  uint8_t tail[kKeptTrailerBytes];
  uint32_t passes = 0;
  uint64_t endDigest = 0;
  // The size test comes first so that the trailer's read cannot reach back into the header.
  if (body >= kKeptTrailerBytes &&
      ReadFileAt(fd, tail, sizeof tail, size - kKeptTrailerBytes, got) && got == sizeof tail &&
      ParseKeptTrailer(tail, passes, endDigest, summary.tally)) {
    // An end marker that disagrees with the length is damage, not an end.
    if (passes <= kKeptMaxPasses && BodyBytesFor(passes) == body - kKeptTrailerBytes) {
      summary.whole = true;
      summary.passes = passes;
    } else {
      // `passes` stays 0 here, though the tally keeps what the trailer said.
      summary.damaged = true;
    }
  } else if (body > BodyBytesFor(kKeptMaxPasses)) {
    // Longer than a day of play (a sparse file, say): the viewer refuses it too.
    summary.damaged = true;
  } else {
    // The default tally ends in Cut, which is what a run without a trailer is.
    summary.tally = RunTally{};
    summary.passes = PassesInBody(body);
  }
  CloseFile(fd);
  return summary;
}
