#include "replay/files/run_recording.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/quote_for_report.h"
#include "platform/system/file_stream.h"
#include "platform/system/folder_files.h"
#include "replay/files/replay_file.h"

namespace {
constexpr uint8_t kMagic1[8] = {'K', 'E', 'L', 'V', 'R', 'E', 'C', '1'};
constexpr uint8_t kMagic2[8] = {'K', 'E', 'L', 'V', 'R', 'E', 'C', '2'};
constexpr uint8_t kMagic3[8] = {'K', 'E', 'L', 'V', 'R', 'E', 'C', '3'};
constexpr uint8_t kMagic4[8] = {'K', 'E', 'L', 'V', 'R', 'E', 'C', '4'};
constexpr uint8_t kMagic5[8] = {'K', 'E', 'L', 'V', 'R', 'E', 'C', '5'};
constexpr uint8_t kMagic6[8] = {'K', 'E', 'L', 'V', 'R', 'E', 'C', '6'};
constexpr uint8_t kTrailerMagic[8] = {'K', 'E', 'L', 'V', 'E', 'N', 'D', '2'};
constexpr uint8_t kTrailerMagic5[8] = {'K', 'E', 'L', 'V', 'E', 'N', 'D', '5'};
// What every version's magic starts with: a file that begins so is one of our recordings.
constexpr size_t kFamilyBytes = 7;
constexpr size_t kHeader1Bytes = 12;
constexpr size_t kFixedHeader2Bytes = 8 + 4 + 8 + 8 + 1;
constexpr size_t kPracticeBytes = 4;  // version 3's spell, after the seed
constexpr size_t kOpeningBytes = 8;   // version 4's spell and opening, after the seed
constexpr size_t kTrailerBytes = 8 + 4 + 8;
// A day of play (kKeptMaxPasses): anything longer is not one of ours.
constexpr size_t kMaxPasses = kKeptMaxPasses;

constexpr size_t kMaxFileBytes = kKeptHeaderMaxBytes + BodyBytesFor(kMaxPasses) + kKeptTrailerBytes;

// A file name in a message, as the player's files' messages show theirs: its control
// characters (a name typed or pasted with escape codes) as '?', never acting on the terminal.
std::string Quoted(const std::string& path) {
  std::string quoted(1, '"');
  quoted += PrintablePath(path.c_str()).text;
  quoted += '"';
  return quoted;
}

// Whether the open file `fd` may be replaced by a recording: an empty file or a recording.
bool MayReplace(int fd, const std::string& path, std::string& error) {
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    error = "cannot look at " + Quoted(path) + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = Quoted(path) + " is not a regular file: a recording is not written there";
    return false;
  }
  if (info.st_size == 0) return true;
  uint8_t start[kFamilyBytes] = {};
  if (!ReadFileStart(fd, start, sizeof start) || std::memcmp(start, kMagic1, kFamilyBytes) != 0) {
    error = Quoted(path) + " exists and is not a recording: it is left as it is";
    return false;
  }
  return true;
}

std::string OpenError(const std::string& path, int cause) {
  if (cause == ELOOP) return Quoted(path) + " is a link: a recording is not written through one";
  return "cannot create the recording " + Quoted(path) + ": " + std::strerror(cause);
}

bool ParseVersion1(const uint8_t* bytes, size_t size, RunRecording& recording, std::string& error) {
  if (size < kHeader1Bytes) {
    error = "is not a recorded run";
    return false;
  }
  if ((size - kHeader1Bytes) % 2 != 0) {
    error = "is truncated or damaged";
    return false;
  }
  size_t passes = (size - kHeader1Bytes) / 2;
  if (passes > kMaxPasses) {
    error = "is too long to be a recorded run";
    return false;
  }
  recording.version = 1;
  recording.seed = static_cast<int>(GetLittle(bytes + 8, 4));
  recording.passes.resize(passes);
  for (size_t i = 0; i < passes; ++i) {
    recording.passes[i] = static_cast<uint16_t>(GetLittle(bytes + kHeader1Bytes + 2 * i, 2));
  }
  return true;
}

// Versions 2, 3 and 4: the same but for what versions 3 and 4 hold after the seed.
bool ParseHeader2(const uint8_t* bytes, size_t size, RunRecording& recording, std::string& error,
                  int version, size_t& headerBytes) {
  size_t spellBytes = version == 4 ? kOpeningBytes : version == 3 ? kPracticeBytes : 0;
  size_t fixedBytes = kFixedHeader2Bytes + spellBytes;
  size_t identityBytes = size >= fixedBytes ? bytes[fixedBytes - 1] : 0;
  if (size < fixedBytes + identityBytes) {
    error = "has a header that is cut short";
    return false;
  }
  const uint8_t* identity = bytes + fixedBytes;
  // Printed in messages: only plain printable characters, never a terminal's control codes.
  if (!std::all_of(identity, identity + identityBytes,
                   [](uint8_t c) { return c >= 0x20 && c < 0x7f; })) {
    error = "has a damaged header";
    return false;
  }
  recording.seed = static_cast<int>(GetLittle(bytes + 8, 4));
  if (version == 3) {
    uint64_t spell = GetLittle(bytes + 12, 4);
    if (spell < 1 || spell > 5) {
      error = "has a damaged header";
      return false;
    }
    recording.practiceSpell = static_cast<int>(spell);
  }
  if (version == 4) {
    uint64_t spell = GetLittle(bytes + 12, 4);
    // Only a run begun with the short opening is written so.
    if (spell > 5 || GetLittle(bytes + 16, 4) != 1) {
      error = "has a damaged header";
      return false;
    }
    recording.practiceSpell = static_cast<int>(spell);
    recording.shortOpening = true;
  }
  recording.origin.assetsSize = GetLittle(bytes + 12 + spellBytes, 8);
  recording.origin.assetsHash = GetLittle(bytes + 20 + spellBytes, 8);
  recording.origin.build.assign(identity, identity + identityBytes);
  headerBytes = fixedBytes + identityBytes;
  return true;
}

// Versions 5 and 6, a kept run: it begins at a fight's start and ends with the run's tally.
bool ParseHeader5(const uint8_t* bytes, size_t size, RunRecording& recording, std::string& error,
                  int version, size_t& headerBytes) {
  if (!ParseKeptHeader(bytes, size, recording.start, headerBytes)) {
    size_t fixed = version == 6 ? kKeptHeaderFixedBytes : kKeptHeader5FixedBytes;
    error = size < fixed ? "has a header that is cut short" : "has a damaged header";
    return false;
  }
  recording.seed = recording.start.seed;
  recording.practiceSpell = recording.start.practiceSpell;
  recording.shortOpening = recording.start.shortOpening;
  recording.origin.assetsSize = recording.start.assetsSize;
  recording.origin.assetsHash = recording.start.assetsHash;
  recording.origin.build.assign(recording.start.build);
  return true;
}

// Versions 2 to 6: a header, groups of passes and digests, and a trailer when the run ended.
bool ParseVersion2(const uint8_t* bytes, size_t size, RunRecording& recording, std::string& error,
                   int version) {
  size_t headerBytes = 0;
  bool kept = version >= 5;
  bool read = kept ? ParseHeader5(bytes, size, recording, error, version, headerBytes)
                   : ParseHeader2(bytes, size, recording, error, version, headerBytes);
  if (!read) return false;
  recording.version = version;
  const uint8_t* trailerMagic = kept ? kTrailerMagic5 : kTrailerMagic;
  size_t trailerBytes = kept ? kKeptTrailerBytes : kTrailerBytes;

  const uint8_t* body = bytes + headerBytes;
  size_t bodyBytes = size - headerBytes;
  if (bodyBytes >= trailerBytes &&
      std::memcmp(body + bodyBytes - trailerBytes, trailerMagic, sizeof kTrailerMagic) == 0) {
    const uint8_t* trailer = body + bodyBytes - trailerBytes;
    auto passes = static_cast<size_t>(GetLittle(trailer + 8, 4));  // four bytes
    bodyBytes -= trailerBytes;
    if (passes > kMaxPasses || BodyBytesFor(passes) != bodyBytes) {
      error = "is damaged: its end marker does not agree with its length";
      return false;
    }
    if (kept) {
      uint32_t count = 0;
      if (!ParseKeptTrailer(trailer, count, recording.endDigest, recording.tally)) {
        error = "is damaged: its end marker is not one the game writes";
        return false;
      }
    }
    recording.hasTrailer = true;
    recording.endDigest = GetLittle(trailer + 12, 8);
  }
  if (bodyBytes > BodyBytesFor(kMaxPasses)) {
    error = "is too long to be a recorded run";
    return false;
  }
  recording.passes.reserve(bodyBytes / 2);
  recording.digests.reserve(bodyBytes / (2 * kDigestInterval + 8));
  // Groups of passes, each whole one followed by its digest. Without a trailer the file may end
  // anywhere: a group cut short still replays, a digest cut short is dropped.
  size_t at = 0, groupStart = 0, inGroup = 0;
  while (at + 2 <= bodyBytes) {
    groupStart = at;
    inGroup = std::min<size_t>(kDigestInterval, (bodyBytes - at) / 2);
    for (size_t i = 0; i < inGroup; ++i, at += 2) {
      recording.passes.push_back(static_cast<uint16_t>(GetLittle(body + at, 2)));
    }
    if (inGroup < kDigestInterval || at + 8 > bodyBytes) break;
    recording.digests.push_back(GetLittle(body + at, 8));
    at += 8;
    inGroup = 0;
  }
  if (!recording.hasTrailer && inGroup < kDigestInterval) {
    // A trailer cut short is no passes: it starts right after the last pass with its mark (a
    // whole group is followed by its digest first).
    size_t reach = trailerBytes / 2 - 1;  // passes a trailer cut short can look like
    for (size_t i = inGroup > reach ? inGroup - reach : 0; i < inGroup; ++i) {
      size_t start = groupStart + 2 * i, tail = bodyBytes - start;
      if (tail >= trailerBytes ||
          std::memcmp(body + start, trailerMagic, std::min(tail, sizeof kTrailerMagic)) != 0) {
        continue;
      }
      recording.passes.resize(recording.passes.size() - (inGroup - i));
      break;
    }
  }
  return true;
}
}  // namespace

void HashAssetFile(const char* path, uint64_t& size, uint64_t& hash) {
  size = 0;
  hash = 0;
  FILE* file = OpenFileStream(path, "rb");
  if (file == nullptr) return;
  // 64-bit FNV-1a over the whole file.
  uint64_t sum = 0xcbf29ce484222325ull;
  uint64_t total = 0;
  uint8_t chunk[16384];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    for (size_t i = 0; i < got; ++i) sum = (sum ^ chunk[i]) * 0x100000001b3ull;
    total += got;
  }
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return;
  size = total;
  hash = sum;
}

RunRecorder::~RunRecorder() { Close(); }

bool RunRecorder::Open(const char* path, std::string& error) {
  path_ = path;
  int fd = OpenToLookAt(path);
  if (fd >= 0) {
    bool mayReplace = MayReplace(fd, path_, error);
    close(fd);
    return mayReplace;
  }
  if (errno != ENOENT) {
    error = OpenError(path_, errno);
    return false;
  }
  // Nothing there yet: the folder must take a new file.
  size_t slash = path_.rfind('/');
  std::string folder = slash == std::string::npos ? "." : path_.substr(0, slash + 1);
  if (!FolderTakesNewFiles(folder.c_str())) {
    error = OpenError(path_, errno);
    return false;
  }
  return true;
}

bool RunRecorder::Begin(int seed, const RunOrigin& origin, std::string& error, int practiceSpell,
                        bool shortOpening) {
  Close();
  failed_ = false;
  passes_ = 0;
  // The checks of Open once more, on the file itself: something may have come in the meantime.
  int fd = OpenToReplace(path_.c_str());
  if (fd < 0) {
    error = OpenError(path_, errno);
    return false;
  }
  if (!MayReplace(fd, path_, error)) {
    close(fd);
    return false;
  }
  if (ftruncate(fd, 0) != 0 || (file_ = fdopen(fd, "wb")) == nullptr) {
    error = OpenError(path_, errno);
    close(fd);
    return false;
  }
  // A run begun at the title keeps version 2; a practice run needs version 3's spell; the
  // short opening, version 4's.
  bool practice = practiceSpell != 0;
  size_t spellBytes = shortOpening ? kOpeningBytes : practice ? kPracticeBytes : 0;
  uint8_t header[kFixedHeader2Bytes + kOpeningBytes] = {};
  std::memcpy(header, shortOpening ? kMagic4 : practice ? kMagic3 : kMagic2, sizeof kMagic2);
  PutLittle(header + 8, static_cast<uint32_t>(seed), 4);
  if (practice || shortOpening) PutLittle(header + 12, static_cast<uint32_t>(practiceSpell), 4);
  if (shortOpening) PutLittle(header + 16, 1, 4);
  PutLittle(header + 12 + spellBytes, origin.assetsSize, 8);
  PutLittle(header + 20 + spellBytes, origin.assetsHash, 8);
  size_t identityBytes = std::min<size_t>(origin.build.size(), 255);
  header[kFixedHeader2Bytes + spellBytes - 1] = static_cast<uint8_t>(identityBytes);
  Write(header, kFixedHeader2Bytes + spellBytes);
  Write(origin.build.data(), identityBytes);
  Flush();
  if (failed_) {
    error = "cannot write the recording " + Quoted(path_) + ": " + std::strerror(cause_);
    Close();
    return false;
  }
  begun_ = true;
  return true;
}

void RunRecorder::Write(const void* bytes, size_t size) {
  if (file_ == nullptr || failed_ || size == 0) return;
  if (std::fwrite(bytes, 1, size, file_) != size) Fail(errno);
}

void RunRecorder::Flush() {
  if (file_ == nullptr || failed_) return;
  if (std::fflush(file_) != 0) Fail(errno);
}

// The first failure of a run is told at once; the file keeps what was flushed before it, and
// nothing more is written.
void RunRecorder::Fail(int cause) {
  failed_ = true;
  cause_ = cause;
  if (begun_) {
    std::fprintf(stderr, "kelvaro: the recording %s cannot be written on: %s\n",
                 Quoted(path_).c_str(), std::strerror(cause));
  }
}

void RunRecorder::Append(uint16_t buttons) {
  uint8_t bytes[2];
  PutLittle(bytes, buttons, 2);
  Write(bytes, sizeof bytes);
  ++passes_;
}

void RunRecorder::StoreDigest(uint64_t digest) {
  uint8_t bytes[8];
  PutLittle(bytes, digest, 8);
  Write(bytes, sizeof bytes);
  Flush();
}

bool RunRecorder::Finish(uint64_t endDigest) {
  uint8_t trailer[kTrailerBytes];
  std::memcpy(trailer, kTrailerMagic, sizeof kTrailerMagic);
  PutLittle(trailer + 8, passes_, 4);
  PutLittle(trailer + 12, endDigest, 8);
  Write(trailer, sizeof trailer);
  return Close();
}

bool RunRecorder::Close() {
  if (file_ == nullptr) return !failed_;
  Flush();
  if (std::fclose(file_) != 0 && !failed_) Fail(errno);
  file_ = nullptr;
  begun_ = false;
  return !failed_;
}

bool ParseRunRecording(const uint8_t* bytes, size_t size, RunRecording& recording,
                       std::string& error) {
  recording.Clear();
  bool ok = false;
  if (size >= sizeof kMagic1 && std::memcmp(bytes, kMagic1, sizeof kMagic1) == 0) {
    ok = ParseVersion1(bytes, size, recording, error);
  } else if (size >= sizeof kMagic2 && std::memcmp(bytes, kMagic2, sizeof kMagic2) == 0) {
    ok = ParseVersion2(bytes, size, recording, error, 2);
  } else if (size >= sizeof kMagic3 && std::memcmp(bytes, kMagic3, sizeof kMagic3) == 0) {
    ok = ParseVersion2(bytes, size, recording, error, 3);
  } else if (size >= sizeof kMagic4 && std::memcmp(bytes, kMagic4, sizeof kMagic4) == 0) {
    ok = ParseVersion2(bytes, size, recording, error, 4);
  } else if (size >= sizeof kMagic5 && std::memcmp(bytes, kMagic5, sizeof kMagic5) == 0) {
    ok = ParseVersion2(bytes, size, recording, error, 5);
  } else if (size >= sizeof kMagic6 && std::memcmp(bytes, kMagic6, sizeof kMagic6) == 0) {
    ok = ParseVersion2(bytes, size, recording, error, 6);
  } else {
    error = "is not a recorded run";
  }
  // A run's seed is one of the 256 values start-up can draw.
  if (ok && (recording.seed < 0 || recording.seed > 255)) {
    error = "has a damaged header";
    ok = false;
  }
  if (!ok) recording.Clear();
  return ok;
}

void RunRecording::Clear() {
  version = 0;
  seed = 0;
  practiceSpell = 0;
  shortOpening = false;
  passes.clear();
  digests.clear();
  origin.build.clear();
  origin.assetsSize = origin.assetsHash = 0;
  hasTrailer = false;
  endDigest = 0;
  start = RunStart{};
  tally = RunTally{};
}

bool LoadRunRecording(const char* path, RunRecording& recording, std::string& error,
                      std::vector<uint8_t>* room) {
  recording.Clear();
  int fd = OpenToRead(path);
  if (fd < 0) {
    error = "cannot open the recording " + Quoted(path) + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  std::vector<uint8_t> ownBytes;
  std::vector<uint8_t>& bytes = room != nullptr ? *room : ownBytes;
  std::string problem;
  if (fstat(fd, &info) != 0) {
    problem = "cannot open the recording " + Quoted(path) + ": " + std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    problem = Quoted(path) + " is not a regular file";
  } else if (static_cast<uint64_t>(info.st_size) > kMaxFileBytes) {
    problem = Quoted(path) + " is too long to be a recorded run";
  } else {
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      // At most kMaxFileBytes, which every system's read takes at once.
      auto n = read(fd, bytes.data() + got, static_cast<unsigned>(bytes.size() - got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    if (got != bytes.size()) problem = "cannot read the recording " + Quoted(path);
  }
  close(fd);
  if (problem.empty() && !ParseRunRecording(bytes.data(), bytes.size(), recording, problem)) {
    problem = Quoted(path) + " " + problem;
  }
  if (problem.empty()) return true;
  error = problem;
  return false;
}
