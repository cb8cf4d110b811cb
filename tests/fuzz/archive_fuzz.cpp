// libFuzzer target: an archive of arbitrary bytes is opened, searched and read through in full.
// Nothing may crash, read or write out of bounds, loop without end or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/archive_codec.h"
#include "archive/archive_format.h"
#include "archive/archive_reader.h"

#ifndef KELVARO_ARCHIVE_KEY
#define KELVARO_ARCHIVE_KEY "kelvaro"
#endif

namespace {
// The raw bytes as one compressed block, for the decoder alone.
void DecodeAsBlock(const uint8_t* data, size_t size) {
  archive::BlockHeader header;
  if (!archive::ReadBlockHeader(data, size, header)) return;
  size_t bound = (header.blockSize - archive::kBlockHeaderSize) * archive::kMaxExpansionPerCodeByte;
  if (header.decompressedSize > bound) return;
  std::vector<uint8_t> out(header.decompressedSize);
  archive::DecompressBlock(data, size, out.data(), out.size());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodeAsBlock(data, size);
  if (size == 0) return 0;
  std::FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  archive::ArchiveReader reader;
  if (!reader.Open(stream, archive::DeriveWorkingKey(KELVARO_ARCHIVE_KEY))) return 0;

  archive::EntryInfo entry;
  std::vector<uint8_t> bytes;
  for (const char* path : {"ZELVOR\\BULLET.TGA", "a.txt", "A/B/C", "sub\\x"}) {
    if (reader.FindFile(path, entry)) reader.ReadWhole(entry, bytes);
  }
  std::vector<std::pair<std::string, archive::EntryInfo>> files;
  reader.Walk([&](const std::vector<std::string>& path, const archive::EntryInfo& found) {
    std::string joined;
    for (const std::string& name : path) joined += (joined.empty() ? "" : "\\") + name;
    if (!found.folder) files.emplace_back(joined, found);
  });
  for (const auto& [path, found] : files) {
    reader.ReadWhole(found, bytes);
    if (reader.FindFile(path.c_str(), entry) && !entry.compressed() && entry.size > 3) {
      uint8_t piece[3];
      reader.ReadStored(entry, entry.size - 3, piece, sizeof piece);
    }
  }
  return 0;
}
