// Reads one asset archive: the header and table block once at open, entries on demand. Every
// number taken from the file is checked against the file's real size before it is used, so a
// broken or hostile archive makes an operation fail instead of reading or allocating wildly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "archive/archive_format.h"

namespace archive {

struct EntryInfo {
  bool folder = false;
  uint32_t dataOffset = 0;  // files: from the data area; folders: their directory record
  uint32_t size = 0;        // uncompressed
  uint32_t storedSize = kStoredUncompressed;
  bool checked = false;   // the entry carries the CRC-32 of its data
  uint32_t checksum = 0;  // that CRC-32
  bool compressed() const { return storedSize != kStoredUncompressed; }
};

// Why the last operation of a reader failed.
enum class ArchiveError {
  None,
  ReadFailed,          // the file itself could not be read
  Empty,               // the file has no bytes at all
  TooShort,            // shorter than an archive header
  NotAnArchive,        // no archive header under the key or the fallback key
  UnsupportedVersion,  // a format version above the newest
  Truncated,           // the header places the tables or the data past the end of the file
  BrokenTables,        // a record points outside its table, or the folders loop
  NotFound,            // no entry for the path
  DataPastEnd,         // the entry's data runs past the end of the file
  BrokenEntry,         // the entry's sizes cannot belong to its data
  BadCompression,      // the entry's compressed data does not decode to its size
  Damaged,             // the entry's data does not match its checksum
};
// The reason in a few words, for a message such as "zelvor.dat: <reason>" (about the archive)
// or "zelvor.dat, entry BULLET.TGA: <reason>" (about one entry).
const char* Describe(ArchiveError error);

class ArchiveReader {
 public:
  ArchiveReader() = default;
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // Takes over `stream` (closing it on failure). The header is tried with `key`, then with
  // the fallback key. False if it is no readable archive.
  bool Open(std::FILE* stream, const WorkingKey& key);
  void Close();
  bool IsOpen() const { return stream_ != nullptr; }
  uint16_t version() const { return version_; }
  // Why the last Open, FindFile, ReadStored, ReadWhole or Walk failed.
  ArchiveError error() const { return error_; }

  // Finds a file by its path inside the archive ("\\" or "/" between folders, any case).
  // False if a segment is missing, the path ends at a folder, or the entry is broken.
  bool FindFile(const char* innerPath, EntryInfo& entry) const;

  // `count` bytes of a stored entry from `position` on, descrambled.
  bool ReadStored(const EntryInfo& entry, uint64_t position, void* out, size_t count);
  // The whole entry, decompressed if need be, and checked against its checksum if it has one.
  // `out` may hold an earlier entry: its memory is used again, not cleared first. Empty on
  // failure.
  bool ReadWhole(const EntryInfo& entry, std::vector<uint8_t>& out);
  // The same into memory of the caller's, which holds `entry.size` bytes.
  bool ReadWholeInto(const EntryInfo& entry, uint8_t* out);

  // Every entry, depth first in table order, with its path's names as stored. False if the
  // tree is broken (a record out of its table, a folder reached twice, too many entries).
  using Visitor = std::function<void(const std::vector<std::string>& path, const EntryInfo& entry)>;
  bool Walk(const Visitor& visit) const;

 private:
  struct Folder {
    uint32_t count = 0;
    uint32_t firstEntry = 0;  // file-table offset
  };
  bool ReadAt(uint64_t offset, uint8_t* out, size_t count);
  bool ReadFolder(uint32_t recordOffset, Folder& folder) const;
  bool ReadEntry(const Folder& folder, uint32_t index, EntryInfo& entry,
                 uint32_t& nameOffset) const;
  const uint8_t* NameRecord(uint32_t nameOffset, size_t& totalSize) const;
  // None, DataPastEnd or BrokenEntry.
  ArchiveError CheckEntryData(const EntryInfo& entry) const;
  bool Fail(ArchiveError error) const {
    error_ = error;
    return false;
  }
  bool WalkFolder(uint32_t recordOffset, std::vector<std::string>& path, int depth,
                  std::set<uint32_t>& seen, uint64_t& budget, const Visitor& visit) const;

  std::FILE* stream_ = nullptr;
  uint64_t streamPosition_ = 0;
  uint64_t fileSize_ = 0;
  WorkingKey key_{};
  uint16_t version_ = 0;
  size_t entrySize_ = kLongEntrySize;
  uint64_t dataArea_ = 0;
  std::vector<uint8_t> table_;
  uint32_t nameEnd_ = 0;
  uint32_t fileTable_ = 0, fileTableEnd_ = 0;
  uint32_t directoryTable_ = 0, directoryTableEnd_ = 0;
  mutable ArchiveError error_ = ArchiveError::None;
};

}  // namespace archive
