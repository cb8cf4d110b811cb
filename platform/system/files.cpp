// File access with the game's path conventions and the asset archive lookup: with lookup on,
// a path is first looked for inside an archive named after one of its folders.
#include "platform/system/files.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "archive/archive_format.h"
#include "archive/archive_reader.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/system/file_stream.h"
#include "platform/system/host_folders.h"
#include "platform/system/host_path.h"
#include "platform/system/picture_memory.h"
#include "platform/system/tga_header.h"

namespace {
constexpr int kMaxArchives = 512;
constexpr size_t kMaxExtensionLength = 63;
const char* const kDefaultExtension = "DXA";

struct OpenArchive {
  archive::ArchiveReader reader;
  std::string fullName;
  int openFiles = 0;
};
OpenArchive gArchives[kMaxArchives];

struct OpenFile {
  bool inUse = false;
  std::FILE* stream = nullptr;  // a plain file
  int archive = -1;             // or an entry of this archive
  archive::EntryInfo entry;
  // Compressed and checksummed entries are read whole at open; reads copy from here, or,
  // for a picture the start-up check keeps, from the shared picture memory.
  bool inMemory = false;
  std::vector<uint8_t> decompressed;
  PictureBytes picture;
  int64_t size = 0;
  int64_t position = 0;
  bool atEnd = false;
};
OpenFile gFiles[kMaxOpenFiles];

struct LookupSettings {
  bool enabled = false;
  std::string extension = kDefaultExtension;
  bool haveKey = false;
  std::string key;
};
LookupSettings gSettings;

// Pictures read whole and checked before the window opened, waiting for their load.
struct KeptPicture {
  std::string path;
  PictureBytes bytes;
};
std::vector<KeptPicture> gKeptPictures;
// And those checked without being kept, by their size.
struct CheckedPicture {
  std::string path;
  int width = 0, height = 0;
};
std::vector<CheckedPicture> gCheckedPictures;

// The archive the last prefix search found, and the path prefix that named it.
std::string gRememberedArchive;
std::string gRememberedPrefix;

// Where the last file opened came from, for messages about its contents.
char gLastOpened[1024] = "";

OpenFile* Lookup(int file) {
  if (file < 0 || file >= kMaxOpenFiles || !gFiles[file].inUse) return nullptr;
  return &gFiles[file];
}

uint8_t* WholeBytes(OpenFile& file) {
  return file.picture.empty() ? file.decompressed.data() : file.picture.data();
}

// Splits a path into its folder and file names. "/" always separates; "\\" separates unless it
// is the second byte of a double-byte character (when `shiftJis`). "." is dropped and ".."
// removes the last name.
void SplitPath(const char* path, bool shiftJis, std::vector<std::string>& names) {
  std::string name;
  auto finish = [&] {
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    name.clear();
  };
  for (size_t i = 0; path[i] != '\0'; ++i) {
    char c = path[i];
    if (shiftJis && IsShiftJisLeadByte(static_cast<uint8_t>(c)) && path[i + 1] != '\0' &&
        path[i + 1] != '/') {
      name.push_back(c);
      name.push_back(path[++i]);
    } else if (c == '/' || (shiftJis && c == '\\')) {
      finish();
    } else {
      name.push_back(c);
    }
  }
  finish();
}

// The absolute path's names: the working folder's, then the path's own, as spelled.
std::vector<std::string> AbsoluteNames(const char* path) {
  std::vector<std::string> names;
  SplitPath(PathBase(path).c_str(), false, names);
  SplitPath(path, true, names);
  return names;
}

std::string Join(const std::vector<std::string>& names, size_t first, size_t last, char separator) {
  std::string joined;
  for (size_t i = first; i < last; ++i) {
    if (i > first) joined.push_back(separator);
    joined += names[i];
  }
  return joined;
}

// The system's path of the first `count` absolute names.
std::string Rooted(const std::vector<std::string>& names, size_t count) {
  return count == 0 ? std::string() : kPathRoot + Join(names, 0, count, '/');
}

archive::WorkingKey CurrentKey() {
  return archive::DeriveWorkingKey(gSettings.haveKey ? gSettings.key : std::string());
}

// Why a file cannot be read, in the words of the system; folders get words of their own.
const char* Reason(int error) {
  return error == EISDIR ? "a folder, not a file" : std::strerror(error);
}

// The open archive of that name, opened now if need be; -1 if it is no readable archive. A file
// of that name that exists but is no readable archive sets `rejected`, and the platform's error
// says why.
int AcquireArchive(const std::string& fullName, bool& rejected) {
  rejected = false;
  int free = -1;
  for (int i = 0; i < kMaxArchives; ++i) {
    if (gArchives[i].reader.IsOpen()) {
      if (gArchives[i].fullName == fullName) return i;
    } else if (free == -1) {
      free = i;
    }
  }
  if (int refused = CheckPlainFile(fullName.c_str())) {
    // No file of that name: this folder is simply not an archive.
    if (refused == ENOENT || refused == ENOTDIR) return -1;
    rejected = true;
    SetPlatformError("%s: %s", fullName.c_str(), Reason(refused));
    return -1;
  }
  if (free == -1) {
    // Every place is taken: give up one that no open file uses.
    for (int i = 0; i < kMaxArchives && free == -1; ++i)
      if (gArchives[i].openFiles == 0) free = i;
    if (free == -1) {
      rejected = true;
      SetPlatformError("%s: too many archives open", fullName.c_str());
      return -1;
    }
    gArchives[free].reader.Close();
  }
  std::FILE* stream = OpenFileStream(fullName.c_str(), "rb");
  if (stream == nullptr) {
    rejected = true;
    SetPlatformError("%s: %s", fullName.c_str(), Reason(errno));
    return -1;
  }
  OpenArchive& slot = gArchives[free];
  if (!slot.reader.Open(stream, CurrentKey())) {
    rejected = true;
    SetPlatformError("%s: %s", fullName.c_str(), archive::Describe(slot.reader.error()));
    return -1;
  }
  slot.fullName = fullName;
  slot.openFiles = 0;
  return free;
}

// 0, or the error number of why the file cannot be opened.
int OpenPlain(const std::string& hostPath, OpenFile& file) {
  // A folder opens like a file here, but it is no asset.
  if (int refused = CheckPlainFile(hostPath.c_str())) return refused;
  std::FILE* stream = OpenFileStream(hostPath.c_str(), "rb");
  if (stream == nullptr) return errno;
  std::fseek(stream, 0, SEEK_END);
  long size = std::ftell(stream);
  std::fseek(stream, 0, SEEK_SET);
  file.inUse = true;
  file.stream = stream;
  file.archive = -1;
  file.size = size < 0 ? 0 : size;
  std::snprintf(gLastOpened, sizeof gLastOpened, "%s", hostPath.c_str());
  return 0;
}

// Reads the entry whole into the shared picture memory, where it has room.
bool ReadIntoPictureMemory(archive::ArchiveReader& reader, const archive::EntryInfo& entry,
                           OpenFile& file) {
  file.picture = TakePictureMemory(entry.size, kTgaPlainHeaderSize);
  if (file.picture.empty()) return reader.ReadWhole(entry, file.decompressed);
  if (reader.ReadWholeInto(entry, file.picture.data())) return true;
  file.picture.reset();
  return false;
}

bool OpenEntry(int archiveIndex, const std::string& innerPath, OpenFile& file,
               bool intoPictureMemory) {
  OpenArchive& owner = gArchives[archiveIndex];
  archive::EntryInfo entry;
  // A compressed entry is decompressed whole now, and one with a checksum is checked whole
  // now; later reads copy from memory.
  auto readWhole = [&] {
    return intoPictureMemory ? ReadIntoPictureMemory(owner.reader, entry, file)
                             : owner.reader.ReadWhole(entry, file.decompressed);
  };
  if (!owner.reader.FindFile(innerPath.c_str(), entry) ||
      ((entry.compressed() || entry.checked) && !readWhole())) {
    SetPlatformError("%s, entry %s: %s", owner.fullName.c_str(), innerPath.c_str(),
                     archive::Describe(owner.reader.error()));
    return false;
  }
  std::snprintf(gLastOpened, sizeof gLastOpened, "%s, entry %s", owner.fullName.c_str(),
                innerPath.c_str());
  file.inMemory = entry.compressed() || entry.checked;
  file.inUse = true;
  file.archive = archiveIndex;
  file.entry = entry;
  file.size = entry.size;
  ++owner.openFiles;
  return true;
}

// Opens a plain file; on failure the platform's error says why, unless `rejected` says that
// it already tells of an archive that stood in the way.
bool OpenPlainOrSay(const std::string& hostPath, OpenFile& file, bool rejected,
                    const std::string& nearestArchive) {
  int error = OpenPlain(hostPath, file);
  if (error == 0) return true;
  if (rejected) return false;
  if (error == ENOENT && !nearestArchive.empty()) {
    SetPlatformError("neither the archive %s nor the file %s exists", nearestArchive.c_str(),
                     hostPath.c_str());
  } else {
    SetPlatformError("%s: %s", hostPath.c_str(), Reason(error));
  }
  return false;
}

bool OpenWithLookup(const char* path, OpenFile& file, bool intoPictureMemory) {
  std::vector<std::string> names = AbsoluteNames(path);
  std::string absolute = Rooted(names, names.size());
  if (names.empty()) return OpenPlainOrSay(absolute, file, false, "");
  bool rejected = false;

  if (!gRememberedPrefix.empty() && absolute.size() > gRememberedPrefix.size() &&
      absolute.compare(0, gRememberedPrefix.size(), gRememberedPrefix) == 0 &&
      absolute[gRememberedPrefix.size()] == '/') {
    int index = AcquireArchive(gRememberedArchive, rejected);
    if (index == -1) return OpenPlainOrSay(absolute, file, rejected, gRememberedArchive);
    // One name more than the separators between them, the root's own aside.
    size_t prefixNames = 1;
    for (char c : gRememberedPrefix) prefixNames += c == '/' ? 1 : 0;
    for (const char* c = kPathRoot; *c != '\0'; ++c) prefixNames -= *c == '/' ? 1 : 0;
    return OpenEntry(index, Join(names, prefixNames, names.size(), '\\'), file, intoPictureMemory);
  }

  // Shortest prefix first; the file's own name is never taken for an archive. Should none
  // open, the one named by the file's own folder is the one a message names.
  std::string nearestArchive;
  for (size_t count = 1; count < names.size(); ++count) {
    std::string prefix = Rooted(names, count);
    std::string archiveName = prefix + "." + gSettings.extension;
    bool turnedDown = false;
    int index = AcquireArchive(archiveName, turnedDown);
    rejected = rejected || turnedDown;
    nearestArchive = archiveName;
    if (index == -1) continue;
    gRememberedArchive = archiveName;
    gRememberedPrefix = prefix;
    // Found the archive: a missing entry fails the open, with no plain file in its place.
    return OpenEntry(index, Join(names, count, names.size(), '\\'), file, intoPictureMemory);
  }
  return OpenPlainOrSay(absolute, file, rejected, nearestArchive);
}
}  // namespace

void EnableArchiveLookup(int enabled) { gSettings.enabled = enabled != 0; }

void SetArchiveExtension(const char* extension) {
  size_t length = extension == nullptr ? 0 : std::strlen(extension);
  gSettings.extension =
      length == 0 || length > kMaxExtensionLength ? kDefaultExtension : std::string(extension);
}

void SetArchiveKey(const char* key) {
  // A key needs at least one character; none at all means the built-in filler.
  gSettings.haveKey = key != nullptr && key[0] != '\0';
  gSettings.key = gSettings.haveKey ? std::string(key, strnlen(key, archive::kMaxKeyLength)) : "";
}

namespace {
int OpenSlot(const char* path, bool intoPictureMemory) {
  if (path == nullptr) return -1;
  int slot = 0;
  while (slot < kMaxOpenFiles && gFiles[slot].inUse) ++slot;
  if (slot == kMaxOpenFiles) {
    SetPlatformError("%s: too many files open", path);
    return -1;
  }
  OpenFile& file = gFiles[slot];
  bool opened = false;
  if (gSettings.enabled) {
    opened = OpenWithLookup(path, file, intoPictureMemory);
  } else {
    char hostPath[kHostPathCapacity];
    if (ToHostPath(path, hostPath, sizeof hostPath)) {
      opened = OpenPlainOrSay(hostPath, file, false, "");
    } else {
      SetPlatformError("%s: %s", path, std::strerror(ENAMETOOLONG));
    }
  }
  if (!opened) {
    file = OpenFile{};
    return -1;
  }
  return slot;
}
}  // namespace

int OpenAssetFile(const char* path) { return OpenSlot(path, false); }

size_t ReadAssetFile(int file, void* destination, size_t byteCount) {
  OpenFile* f = Lookup(file);
  if (f == nullptr || f->atEnd || destination == nullptr) return 0;
  if (f->stream != nullptr) {
    size_t got = std::fread(destination, 1, byteCount, f->stream);
    if (got == 0) f->atEnd = true;
    return got;
  }
  if (f->position >= f->size) {
    f->atEnd = true;
    return 0;
  }
  size_t count = static_cast<size_t>(
      std::min<int64_t>(static_cast<int64_t>(byteCount), f->size - f->position));
  if (f->inMemory) {
    std::memcpy(destination, WholeBytes(*f) + f->position, count);
  } else if (!gArchives[f->archive].reader.ReadStored(f->entry, static_cast<uint64_t>(f->position),
                                                      destination, count)) {
    return 0;
  }
  f->position += static_cast<int64_t>(count);
  f->atEnd = false;
  return count;
}

void SeekAssetFile(int file, int64_t offset, SeekFrom origin) {
  OpenFile* f = Lookup(file);
  if (f == nullptr) return;
  int64_t current = f->stream != nullptr ? std::ftell(f->stream) : f->position;
  int64_t base = origin == SeekFrom::Start ? 0 : origin == SeekFrom::End ? f->size : current;
  int64_t target = base + offset;
  if (target < 0) target = 0;
  if (target > f->size) target = f->size;
  if (f->stream != nullptr) std::fseek(f->stream, static_cast<long>(target), SEEK_SET);
  f->position = target;
  f->atEnd = false;
}

int64_t TellAssetFile(int file) {
  OpenFile* f = Lookup(file);
  if (f == nullptr) return -1;
  return f->stream != nullptr ? std::ftell(f->stream) : f->position;
}

int64_t AssetFileSize(int file) {
  OpenFile* f = Lookup(file);
  return f ? f->size : -1;
}

bool AssetFileAtEnd(int file) {
  OpenFile* f = Lookup(file);
  return f == nullptr || f->atEnd;
}

void CloseAssetFile(int file) {
  OpenFile* f = Lookup(file);
  if (f == nullptr) return;
  if (f->stream != nullptr) std::fclose(f->stream);
  // The archive stays open for the next asset.
  if (f->archive != -1) --gArchives[f->archive].openFiles;
  // The slot keeps its buffer's memory for the next entry read whole: at start every asset
  // is checked one after the other, and fresh memory is what costs there.
  std::vector<uint8_t> buffer = std::move(f->decompressed);
  *f = OpenFile{};
  f->decompressed = std::move(buffer);
}

namespace {
// The rest of an opened plain file, from its start.
bool ReadPlainWhole(int file, std::vector<uint8_t>& bytes) {
  bytes.resize(static_cast<size_t>(AssetFileSize(file)));
  if (bytes.empty() || ReadAssetFile(file, bytes.data(), bytes.size()) == bytes.size()) return true;
  SetPlatformError("%s: cannot be read whole", gLastOpened);
  bytes.clear();
  return false;
}
}  // namespace

bool ReadWholeAssetFile(const char* path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  int file = OpenAssetFile(path);
  if (file == -1) return false;
  bool read = true;
  if (gFiles[file].inMemory) {
    // Already whole in memory: handed over rather than copied.
    bytes.swap(gFiles[file].decompressed);
  } else {
    read = ReadPlainWhole(file, bytes);
  }
  CloseAssetFile(file);
  return read;
}

namespace {
bool CheckPicture(const uint8_t* bytes, size_t size, TgaHeader& header) {
  char reason[256];
  if (CheckTgaPicture(bytes, size, header, reason, sizeof reason)) return true;
  SetPlatformError("%s: %s", gLastOpened, reason);
  return false;
}

bool IsPicturePath(const char* path) {
  size_t length = std::strlen(path);
  return length >= 4 && strncasecmp(path + length - 4, ".tga", 4) == 0;
}
}  // namespace

bool ReadWholePicture(const char* path, PictureBytes& bytes, TgaHeader& header) {
  auto kept = std::find_if(gKeptPictures.begin(), gKeptPictures.end(),
                           [path](const KeptPicture& picture) { return picture.path == path; });
  if (kept != gKeptPictures.end()) {
    bytes = std::move(kept->bytes);
    gKeptPictures.erase(kept);
  } else {
    std::vector<uint8_t> read;
    if (!ReadWholeAssetFile(path, read)) return false;
    bytes = PictureBytes(std::move(read));
  }
  if (CheckPicture(bytes.data(), bytes.size(), header)) return true;
  bytes.reset();
  return false;
}

int CheckAssetFile(const char* path, int keepPicture) {
  if (path == nullptr) return -1;
  ClearPlatformError();
  // An archive entry is read whole (and checked) as it opens, and looked at there: a picture
  // to keep into the shared picture memory, anything else into the slot's kept buffer.
  bool picture = IsPicturePath(path);
  bool keep = picture && keepPicture != 0;
  int file = OpenSlot(path, keep);
  if (file == -1) return -1;
  OpenFile& opened = gFiles[file];
  std::vector<uint8_t> plainBytes;
  bool sound = opened.inMemory || ReadPlainWhole(file, plainBytes);
  const uint8_t* bytes = opened.inMemory ? WholeBytes(opened) : plainBytes.data();
  size_t size = opened.inMemory ? static_cast<size_t>(opened.size) : plainBytes.size();
  TgaHeader header;
  sound = sound && (!picture || CheckPicture(bytes, size, header));
  if (sound && keep) {
    PictureBytes kept = !opened.inMemory         ? PictureBytes(std::move(plainBytes))
                        : opened.picture.empty() ? PictureBytes(std::move(opened.decompressed))
                                                 : std::move(opened.picture);
    gKeptPictures.push_back({path, std::move(kept)});
  } else if (sound && picture) {
    int width = 0, height = 0;
    if (!SizeOfPictureCheckedNotKept(path, width, height))
      gCheckedPictures.push_back({path, header.width, header.height});
  }
  CloseAssetFile(file);
  return sound ? 0 : -1;
}

void ForgetCheckedAssets() {
  gKeptPictures = std::vector<KeptPicture>();
  gCheckedPictures = std::vector<CheckedPicture>();
}

bool SizeOfPictureCheckedNotKept(const char* path, int& width, int& height) {
  auto checked =
      std::find_if(gCheckedPictures.begin(), gCheckedPictures.end(),
                   [path](const CheckedPicture& picture) { return picture.path == path; });
  if (checked == gCheckedPictures.end()) return false;
  width = checked->width;
  height = checked->height;
  return true;
}
