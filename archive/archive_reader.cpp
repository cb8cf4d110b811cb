/*
 * Opens an archive, looks files up by path, walks the tree and reads entry data. Open finds the
 * working key, fixes the bounds of the name, file and directory tables and keeps the descrambled
 * table block in table_, so lookups and walks need no file access. ReadFolder proves that a
 * folder's entries lie inside the file table, which ReadEntry then relies on. CheckEntryData has
 * to pass before an entry's size is used to allocate memory. The read methods share the stream and
 * its remembered position, and a failure leaves its reason in error_.
 */
#include "archive/archive_reader.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "archive/archive_codec.h"

namespace archive {

namespace {
// Folders nest no deeper than this; deeper trees are taken for broken.
constexpr int kMaxFolderDepth = 256;
// Longest path segment looked up.
constexpr size_t kMaxSegmentLength = 1024;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
}  // namespace

const char* Describe(ArchiveError error) {
  switch (error) {
    case ArchiveError::None:
      return "no error";
    case ArchiveError::ReadFailed:
      return "cannot be read";
    case ArchiveError::Empty:
      return "empty";
    case ArchiveError::TooShort:
      return "too short to be an archive";
    case ArchiveError::NotAnArchive:
      return "not an asset archive (or packed with another key)";
    case ArchiveError::UnsupportedVersion:
      return "an archive of a newer format than this program reads";
    case ArchiveError::Truncated:
      return "truncated: its tables lie past the end of the file";
    case ArchiveError::BrokenTables:
      return "damaged: its tables point outside themselves";
    case ArchiveError::NotFound:
      return "not in the archive";
    case ArchiveError::DataPastEnd:
      return "truncated: its data runs past the end of the archive";
    case ArchiveError::BrokenEntry:
      return "damaged: its sizes do not fit its data";
    case ArchiveError::BadCompression:
      return "damaged: its compressed data does not decode";
    case ArchiveError::Damaged:
      return "damaged: its data does not match its checksum";
  }
  return "unknown error";
}

ArchiveReader::~ArchiveReader() { Close(); }

void ArchiveReader::Close() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  table_.clear();
  table_.shrink_to_fit();
}

bool ArchiveReader::Open(std::FILE* stream, const WorkingKey& key) {
  Close();
  error_ = ArchiveError::None;
  if (stream == nullptr) return Fail(ArchiveError::ReadFailed);
  stream_ = stream;
  // No real offset equals this value, so the first ReadAt seeks back from the end, where the size
  // check leaves the stream.
  streamPosition_ = ~0ull;
  // Every failure below closes the file it was given.
  auto reject = [this](ArchiveError error) {
    Close();
    return Fail(error);
  };
  bool ok = std::fseek(stream_, 0, SEEK_END) == 0;
  long size = ok ? std::ftell(stream_) : -1;
  if (size < 0) return reject(ArchiveError::ReadFailed);
  if (size == 0) return reject(ArchiveError::Empty);
  if (size < static_cast<long>(kHeaderSize)) return reject(ArchiveError::TooShort);
  fileSize_ = static_cast<uint64_t>(size);

  uint8_t raw[kHeaderSize];
  uint8_t header[kHeaderSize];
  if (!ReadAt(0, raw, kHeaderSize)) return reject(ArchiveError::ReadFailed);
  key_ = key;
  std::memcpy(header, raw, kHeaderSize);
  Descramble(header, kHeaderSize, 0, key_);
  // The second try starts again from the raw bytes, since the first has already changed the copy.
  // The key that matches stays in key_ for the table block and the entries' data.
  if (header[0] != kMagic0 || header[1] != kMagic1) {
    key_ = FallbackWorkingKey();
    std::memcpy(header, raw, kHeaderSize);
    Descramble(header, kHeaderSize, 0, key_);
  }
  version_ = Read16(header + 2);
  uint32_t tableSize = Read32(header + 4);
  dataArea_ = Read32(header + 8);
  uint64_t tableOffset = Read32(header + 12);
  fileTable_ = Read32(header + 16);
  directoryTable_ = Read32(header + 20);
  entrySize_ = version_ >= kFirstCompressedVersion ? kLongEntrySize : kShortEntrySize;

  if (header[0] != kMagic0 || header[1] != kMagic1) return reject(ArchiveError::NotAnArchive);
  if (version_ > kMaxVersion) return reject(ArchiveError::UnsupportedVersion);
  if (tableOffset + tableSize > fileSize_ || dataArea_ > fileSize_)
    return reject(ArchiveError::Truncated);
  if (fileTable_ > tableSize || directoryTable_ > tableSize ||
      tableSize - directoryTable_ < kDirectoryRecordSize)
    return reject(ArchiveError::BrokenTables);
  // Each table runs up to the next one's start or the block's end.
  nameEnd_ = std::min(fileTable_, directoryTable_);
  // With files at 100, directories at 500 and a block of 600, names end at 100, files run from 100
  // to 500 and directories from 500 to 600. If both start at 500, the file table is empty and the
  // directories keep the rest.
  fileTableEnd_ = directoryTable_ >= fileTable_ ? directoryTable_ : tableSize;
  directoryTableEnd_ = fileTable_ > directoryTable_ ? fileTable_ : tableSize;
  // The earlier test measured up to the end of the block; a file table that follows the
  // directories can leave less room for the root record.
  if (directoryTableEnd_ - directoryTable_ < kDirectoryRecordSize)
    return reject(ArchiveError::BrokenTables);

  table_.resize(tableSize);
  if (tableSize > 0 && !ReadAt(tableOffset, table_.data(), tableSize))
    return reject(ArchiveError::ReadFailed);
  Descramble(table_.data(), table_.size(), tableOffset, key_);
  return true;
}

bool ArchiveReader::ReadAt(uint64_t offset, uint8_t* out, size_t count) {
  if (offset > fileSize_ || count > fileSize_ - offset) return false;
  if (streamPosition_ != offset) {
    if (std::fseek(stream_, static_cast<long>(offset), SEEK_SET) != 0) {
      // After a failed seek the position is unknown, so the next read must seek again.
      streamPosition_ = ~0ull;
      return false;
    }
  }
  size_t got = std::fread(out, 1, count, stream_);
  streamPosition_ = offset + got;
  return got == count;
}

bool ArchiveReader::ReadFolder(uint32_t recordOffset, Folder& folder) const {
  uint64_t start = static_cast<uint64_t>(directoryTable_) + recordOffset;
  if (start + kDirectoryRecordSize > directoryTableEnd_) return false;
  const uint8_t* record = table_.data() + start;
  folder.count = Read32(record + 8);
  folder.firstEntry = Read32(record + 12);
  // All of the folder's entries are checked here at once, in 64 bits. With 44-byte entries,
  // firstEntry 88 and count 3 need 88 + 132 = 220 bytes of file table.
  uint64_t entriesEnd = static_cast<uint64_t>(fileTable_) + folder.firstEntry +
                        static_cast<uint64_t>(folder.count) * entrySize_;
  return entriesEnd <= fileTableEnd_;
}

// Does no bounds check of its own: folder must have passed ReadFolder and index must be below
// folder.count.
bool ArchiveReader::ReadEntry(const Folder& folder, uint32_t index, EntryInfo& entry,
                              uint32_t& nameOffset) const {
  const uint8_t* record =
      table_.data() + fileTable_ + folder.firstEntry + static_cast<uint64_t>(index) * entrySize_;
  nameOffset = Read32(record);
  entry.folder = (Read32(record + 4) & kFolderAttribute) != 0;
  entry.dataOffset = Read32(record + 32);
  entry.size = Read32(record + 36);
  // Entries of 40 bytes end here; reading offset 40 would take the next entry's first field or run
  // past the table.
  entry.storedSize = entrySize_ == kLongEntrySize ? Read32(record + 40) : kStoredUncompressed;
  entry.checked = Read32(record + kEntryChecksumTagOffset) == kEntryChecksumTag;
  entry.checksum = entry.checked ? Read32(record + kEntryChecksumOffset) : 0;
  return true;
}

// Returns a pointer into table_, valid until Close or the next Open, or null if the record would
// pass the end of the names. The first two bytes count 4-byte units, so 2 units give a total of 4
// + 8 = 12 bytes.
const uint8_t* ArchiveReader::NameRecord(uint32_t nameOffset, size_t& totalSize) const {
  if (static_cast<uint64_t>(nameOffset) + 4 > nameEnd_) return nullptr;
  const uint8_t* record = table_.data() + nameOffset;
  totalSize = 4 + 4 * static_cast<size_t>(Read16(record));
  if (nameOffset + totalSize > nameEnd_) return nullptr;
  return record;
}

ArchiveError ArchiveReader::CheckEntryData(const EntryInfo& entry) const {
  uint64_t start = dataArea_ + entry.dataOffset;
  uint64_t stored = entry.compressed() ? entry.storedSize : entry.size;
  if (start + stored > fileSize_) return ArchiveError::DataPastEnd;
  if (!entry.compressed()) return ArchiveError::None;
  // Each code byte makes a bounded number of output bytes, which bounds the allocation.
  bool fits = entry.storedSize >= kBlockHeaderSize &&
              entry.size <= static_cast<uint64_t>(entry.storedSize - kBlockHeaderSize) *
                                kMaxExpansionPerCodeByte;
  // A block of 13 bytes has 4 bytes of codes, so at 2049 per code byte it may claim at most 8196
  // bytes.
  return fits ? ArchiveError::None : ArchiveError::BrokenEntry;
}

// Goes down from the root record at offset 0, one path segment per pass, and scans the folder's
// entries in order; the first match wins. An empty segment fails, so "/A", "A//B" and "A/" are
// refused. found is written only on success. Since each pass uses up a segment, folders that loop
// cannot keep it running.
bool ArchiveReader::FindFile(const char* innerPath, EntryInfo& found) const {
  if (!IsOpen() || innerPath == nullptr) return Fail(ArchiveError::NotFound);
  uint32_t folderRecord = 0;
  const char* segment = innerPath;
  while (true) {
    // The segment runs to the next separator; a double-byte character's second byte never ends it.
    size_t length = 0;
    while (segment[length] != '\0' && !IsSeparator(segment[length])) {
      // "/" never ends a double-byte character, so it always separates.
      char next = segment[length + 1];
      if (IsShiftJisLeadByte(static_cast<uint8_t>(segment[length])) && next != '\0' && next != '/')
        ++length;
      ++length;
    }
    bool last = segment[length] == '\0';
    if (length == 0 || length > kMaxSegmentLength) return Fail(ArchiveError::NotFound);
    PackedName wanted;
    if (!PackName(segment, length, wanted)) return Fail(ArchiveError::NotFound);

    Folder folder;
    if (!ReadFolder(folderRecord, folder)) return Fail(ArchiveError::BrokenTables);
    bool matched = false;
    for (uint32_t i = 0; i < folder.count && !matched; ++i) {
      EntryInfo entry;
      uint32_t nameOffset = 0;
      ReadEntry(folder, i, entry, nameOffset);
      if (entry.folder == last) continue;
      size_t recordSize = 0;
      const uint8_t* record = NameRecord(nameOffset, recordSize);
      // Equal unit counts mean equal byte lengths, which keeps memcmp inside the record; the sum
      // is a cheap test before it.
      if (record == nullptr || Read16(record) != wanted.units ||
          Read16(record + 2) != wanted.checkSum ||
          std::memcmp(record + 4, wanted.bytes.data(), wanted.bytes.size()) != 0)
        continue;
      matched = true;
      if (last) {
        ArchiveError fit = CheckEntryData(entry);
        if (fit != ArchiveError::None) return Fail(fit);
        found = entry;
        return true;
      }
      folderRecord = entry.dataOffset;
    }
    if (!matched) return Fail(ArchiveError::NotFound);
    segment += length + 1;
  }
}

// Only stored data can be read from any position, because its key byte follows from the file
// offset alone, while a compressed block has to be decoded from its start.
bool ArchiveReader::ReadStored(const EntryInfo& entry, uint64_t position, void* out, size_t count) {
  if (!IsOpen() || entry.compressed() || position > entry.size || count > entry.size - position)
    return Fail(ArchiveError::BrokenEntry);
  uint64_t offset = dataArea_ + entry.dataOffset + position;
  auto* bytes = static_cast<uint8_t*>(out);
  if (!ReadAt(offset, bytes, count)) return Fail(ArchiveError::ReadFailed);
  Descramble(bytes, count, offset, key_);
  return true;
}

bool ArchiveReader::ReadWhole(const EntryInfo& entry, std::vector<uint8_t>& out) {
  // The check comes before resize, so a size that the stored data cannot yield never reaches the
  // allocation.
  ArchiveError fit = !IsOpen() || entry.folder ? ArchiveError::NotFound : CheckEntryData(entry);
  if (fit != ArchiveError::None) {
    out.clear();
    return Fail(fit);
  }
  // Only what grows is zeroed: the entry's bytes overwrite all of it. At start every asset is
  // read one after the other into one buffer, and zeroing it again for each costs as much as
  // decompressing into it.
  out.resize(entry.size);
  if (ReadWholeInto(entry, out.data())) return true;
  out.clear();
  return false;
}

// Checks the entry again because callers may come here directly, not through ReadWhole. Stored
// data goes straight into out; a compressed block is read and descrambled in a buffer of its own
// and then decoded into out. After a failure out may hold partial or damaged data.
bool ArchiveReader::ReadWholeInto(const EntryInfo& entry, uint8_t* out) {
  if (!IsOpen() || entry.folder) return Fail(ArchiveError::NotFound);
  ArchiveError fit = CheckEntryData(entry);
  if (fit != ArchiveError::None) return Fail(fit);
  if (!entry.compressed()) {
    if (entry.size > 0 && !ReadStored(entry, 0, out, entry.size)) return false;
  } else {
    std::vector<uint8_t> block(entry.storedSize);
    uint64_t offset = dataArea_ + entry.dataOffset;
    if (!ReadAt(offset, block.data(), block.size())) return Fail(ArchiveError::ReadFailed);
    Descramble(block.data(), block.size(), offset, key_);
    if (!DecompressBlock(block.data(), block.size(), out, entry.size))
      return Fail(ArchiveError::BadCompression);
  }
  if (entry.checked && DataChecksum(out, entry.size) != entry.checksum)
    return Fail(ArchiveError::Damaged);
  return true;
}

bool ArchiveReader::Walk(const Visitor& visit) const {
  if (!IsOpen()) return Fail(ArchiveError::NotFound);
  std::set<uint32_t> seen;
  // A sound tree visits each entry of the file table once at most.
  uint64_t budget = (fileTableEnd_ - fileTable_) / entrySize_;
  std::vector<std::string> path;
  error_ = ArchiveError::None;
  if (WalkFolder(0, path, 0, seen, budget, visit)) return true;
  if (error_ == ArchiveError::None) error_ = ArchiveError::BrokenTables;
  return false;
}

// Three limits stop a broken tree: depth bounds the recursion, seen refuses a directory record
// reached twice, and budget bounds the entries in total. With a file table of 10 entries, a folder
// of 6 leaves 4, so a second folder of 6 fails.
bool ArchiveReader::WalkFolder(uint32_t recordOffset, std::vector<std::string>& path, int depth,
                               std::set<uint32_t>& seen, uint64_t& budget,
                               const Visitor& visit) const {
  if (depth > kMaxFolderDepth || !seen.insert(recordOffset).second)
    return Fail(ArchiveError::BrokenTables);
  Folder folder;
  if (!ReadFolder(recordOffset, folder) || folder.count > budget)
    return Fail(ArchiveError::BrokenTables);
  budget -= folder.count;
  for (uint32_t i = 0; i < folder.count; ++i) {
    EntryInfo entry;
    uint32_t nameOffset = 0;
    ReadEntry(folder, i, entry, nameOffset);
    size_t recordSize = 0;
    const uint8_t* record = NameRecord(nameOffset, recordSize);
    if (record == nullptr) return Fail(ArchiveError::BrokenTables);
    const char* name = reinterpret_cast<const char*>(record + 4);
    // The limit keeps strnlen inside the record if no zero ends the name; otherwise the zero
    // padding is left off.
    path.emplace_back(name, strnlen(name, recordSize - 4));
    if (!entry.folder) {
      ArchiveError fit = CheckEntryData(entry);
      if (fit != ArchiveError::None) return Fail(fit);
    }
    // path already ends with this entry's own name, and a folder is visited before its contents.
    // The visitor must not close or reopen this reader, because the walk goes on reading table_
    // afterwards.
    visit(path, entry);
    if (entry.folder && !WalkFolder(entry.dataOffset, path, depth + 1, seen, budget, visit))
      return false;
    path.pop_back();
  }
  return true;
}

}  // namespace archive
