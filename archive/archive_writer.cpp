/*
 * Packs a folder on disk into one archive file. ReadSourceTree loads the tree with its file data
 * into memory, BuildArchive lays it out with 32-bit offsets and scrambles it, and PackDirectory
 * runs both and writes the result. BuildArchive first lists the folders breadth first and then
 * fills the tables in a second pass over that list; the directory offsets are right only because
 * both passes meet the folders in the same order. Failures come back as false with a message in
 * error.
 */
#include "archive/archive_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/system/file_stream.h"

namespace archive {

namespace {
namespace fs = std::filesystem;

// Well below the 256 levels the reader accepts, so that its limit does not refuse a tree loaded
// here.
constexpr int kMaxSourceDepth = 64;

// Names are the game's UTF-8 both ways: Windows names its files in UTF-16, and the narrow
// forms of a path there are in a code page that cannot spell every name.
fs::path FromUtf8(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}
std::string Utf8(const fs::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

bool ReadFolder(const fs::path& directory, SourceEntry& folder, int depth, std::string& error) {
  if (depth > kMaxSourceDepth) {
    error = "folders nest too deep under " + Utf8(directory);
    return false;
  }
  std::error_code code;
  fs::directory_iterator it(directory, code);
  if (code) {
    error = "cannot read folder " + Utf8(directory) + ": " + code.message();
    return false;
  }
  for (const fs::directory_entry& item : it) {
    SourceEntry child;
    child.name = Utf8(item.path().filename());
    if (item.is_directory(code)) {
      child.folder = true;
      if (!ReadFolder(item.path(), child, depth + 1, error)) return false;
    } else if (item.is_regular_file(code)) {
      std::ifstream in(item.path(), std::ios::binary);
      child.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      // A file that did not open has failbit set without eofbit; without this test it would be
      // packed as empty.
      if (!in.good() && !in.eof()) {
        error = "cannot read " + Utf8(item.path());
        return false;
      }
    } else {
      continue;
    }
    folder.children.push_back(std::move(child));
  }
  // Directory iteration has no fixed order; sorting gives the same tree the same entry order each
  // time.
  std::sort(folder.children.begin(), folder.children.end(),
            [](const SourceEntry& a, const SourceEntry& b) { return a.name < b.name; });
  return true;
}

// True if a "\\" (other than a double-byte character's second byte) would cut the name short.
bool HasBackslash(const std::string& name) {
  // Steps over double-byte characters as PackName does: in the bytes 0x83 0x5C the second is part
  // of a character, not a separator.
  for (size_t i = 0; i < name.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(name[i]);
    if (IsShiftJisLeadByte(c) && i + 1 < name.size()) {
      ++i;
    } else if (c == '\\') {
      return true;
    }
  }
  return false;
}

void Append32(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t bytes[4];
  Write32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}
}  // namespace

bool ReadSourceTree(const std::string& directory, SourceEntry& root, std::string& error) {
  root = SourceEntry{};
  root.folder = true;
  std::error_code code;
  if (!fs::is_directory(FromUtf8(directory), code)) {
    error = "not a folder: " + directory;
    return false;
  }
  return ReadFolder(FromUtf8(directory), root, 0, error);
}

bool BuildArchive(const SourceEntry& root, const WorkingKey& key, const PackOptions& options,
                  std::vector<uint8_t>& out, std::string& error) {
  // Folders breadth first: each folder's entries sit together in the file table, in that order.
  std::vector<const SourceEntry*> folders{&root};
  std::vector<uint32_t> parents{kNoParent};
  for (size_t i = 0; i < folders.size(); ++i) {
    for (const SourceEntry& child : folders[i]->children) {
      if (!child.folder) continue;
      // Appending while the loop runs is what makes it breadth first; the index stays good when
      // the vector reallocates.
      folders.push_back(&child);
      parents.push_back(static_cast<uint32_t>(i * kDirectoryRecordSize));
    }
  }

  std::vector<uint8_t> names, files, directories, data;
  // Counts child folders in the order the first pass listed them. If the root holds A and B, and A
  // holds C, the list is root, A, B, C, and their records lie at 0, 16, 32 and 48.
  size_t nextFolder = 1;
  for (size_t i = 0; i < folders.size(); ++i) {
    const SourceEntry& folder = *folders[i];
    directories.resize(directories.size() + kDirectoryRecordSize, 0);
    uint8_t* record = directories.data() + i * kDirectoryRecordSize;
    Write32(record + 4, parents[i]);
    Write32(record + 8, static_cast<uint32_t>(folder.children.size()));
    Write32(record + 12, static_cast<uint32_t>(files.size()));

    std::vector<std::string> packedSoFar;
    for (const SourceEntry& child : folder.children) {
      PackedName packed;
      if (child.name.empty() || HasBackslash(child.name) ||
          !PackName(child.name.c_str(), child.name.size(), packed)) {
        error = "name cannot be stored: \"" + child.name + "\"";
        return false;
      }
      // Names are compared as packed, the form a lookup uses, so "a.tga" and "A.TGA" clash. A file
      // and a folder of one name clash too.
      if (std::find(packedSoFar.begin(), packedSoFar.end(), packed.bytes) != packedSoFar.end()) {
        error = "names differ only in case: \"" + child.name + "\"";
        return false;
      }
      packedSoFar.push_back(packed.bytes);

      size_t entryStart = files.size();
      files.resize(entryStart + kLongEntrySize, 0);
      uint8_t* entry = files.data() + entryStart;
      Write32(entry, static_cast<uint32_t>(names.size()));
      uint8_t head[4];
      Write16(head, packed.units);
      Write16(head + 2, packed.checkSum);
      names.insert(names.end(), head, head + 4);
      names.insert(names.end(), packed.bytes.begin(), packed.bytes.end());

      if (child.folder) {
        Write32(entry + 4, kFolderAttribute);
        Write32(entry + 32, static_cast<uint32_t>(nextFolder++ * kDirectoryRecordSize));
        Write32(entry + 40, kStoredUncompressed);
        continue;
      }
      if (child.data.size() > 0xFFFFFFFEu || data.size() > 0xFFFFFFFFu) {
        error = "too large for an archive: \"" + child.name + "\"";
        return false;
      }
      Write32(entry + 32, static_cast<uint32_t>(data.size()));
      Write32(entry + 36, static_cast<uint32_t>(child.data.size()));
      Write32(entry + kEntryChecksumTagOffset, kEntryChecksumTag);
      Write32(entry + kEntryChecksumOffset, DataChecksum(child.data.data(), child.data.size()));
      std::vector<uint8_t> block;
      if (options.compress && !child.data.empty())
        block = CompressBlock(child.data.data(), child.data.size(), options.codec);
      // A block is kept only if it saves space, so its size is below 0xFFFFFFFF and cannot be
      // taken for the stored mark. Empty files come here without a block and are stored with size
      // 0.
      if (!block.empty() && block.size() < child.data.size()) {
        Write32(entry + 40, static_cast<uint32_t>(block.size()));
        data.insert(data.end(), block.begin(), block.end());
      } else {
        Write32(entry + 40, kStoredUncompressed);
        data.insert(data.end(), child.data.begin(), child.data.end());
      }
    }
  }

  // Header, data area, then the table block: names, files, directories.
  uint64_t tableOffset = kHeaderSize + data.size();
  uint64_t tableSize = names.size() + files.size() + directories.size();
  // The offsets cast to 32 bits above are right only under this limit; since every table counts in
  // the sum, passing it means none of them was cut.
  if (tableOffset + tableSize > 0xFFFFFFFFu) {
    error = "the archive would pass 4 GiB";
    return false;
  }
  out.clear();
  out.reserve(static_cast<size_t>(tableOffset + tableSize));
  out.push_back(kMagic0);
  out.push_back(kMagic1);
  out.push_back(static_cast<uint8_t>(kWriteVersion));
  out.push_back(static_cast<uint8_t>(kWriteVersion >> 8));
  Append32(out, static_cast<uint32_t>(tableSize));
  Append32(out, static_cast<uint32_t>(kHeaderSize));
  Append32(out, static_cast<uint32_t>(tableOffset));
  Append32(out, static_cast<uint32_t>(names.size()));
  Append32(out, static_cast<uint32_t>(names.size() + files.size()));
  out.insert(out.end(), data.begin(), data.end());
  out.insert(out.end(), names.begin(), names.end());
  out.insert(out.end(), files.begin(), files.end());
  out.insert(out.end(), directories.begin(), directories.end());
  // Comes last, when all bytes are in place: key positions count from offset 0 of the file, which
  // lets the reader descramble header, tables and data separately.
  Descramble(out.data(), out.size(), 0, key);
  return true;
}

bool PackDirectory(const std::string& directory, const std::string& archivePath,
                   const WorkingKey& key, const PackOptions& options, std::string& error) {
  SourceEntry root;
  std::vector<uint8_t> bytes;
  // The output is opened only after the whole archive is built, so a bad source tree leaves an
  // existing archive as it was.
  if (!ReadSourceTree(directory, root, error) || !BuildArchive(root, key, options, bytes, error))
    return false;
  std::FILE* file = OpenFileStream(archivePath.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + archivePath;
    return false;
  }
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first so that the file is closed even after a failed write; it can also report an
  // error in flushing buffered bytes.
  written = std::fclose(file) == 0 && written;
  if (!written) error = "cannot write " + archivePath;
  return written;
}

}  // namespace archive
