// libFuzzer target: an archive of arbitrary bytes is opened, searched and read through in full,
// and every entry read (and the input itself) is checked as a picture, as the game checks its
// pictures before decoding them. Nothing may crash, read or write out of bounds, loop without
// end or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/archive_codec.h"
#include "archive/archive_format.h"
#include "archive/archive_reader.h"
#include "platform/system/tga_header.h"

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

void CheckAsPicture(const uint8_t* data, size_t size) {
  TgaHeader header;
  char reason[256];
  if (CheckTgaPicture(data, size, header, reason, sizeof reason)) {
    // What the check lets through fits the limits and the bytes at hand.
    if (header.width < 1 || header.width > kMaxPictureSide || header.height < 1 ||
        header.height > kMaxPictureSide ||
        (!header.runLength &&
         static_cast<uint64_t>(header.width) * header.height * (header.bitsPerPixel / 8) > size))
      __builtin_trap();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodeAsBlock(data, size);
  CheckAsPicture(data, size);
  if (size == 0) return 0;
  std::FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  archive::ArchiveReader reader;
  if (!reader.Open(stream, archive::DeriveWorkingKey(KELVARO_ARCHIVE_KEY))) return 0;

  archive::EntryInfo entry;
  std::vector<uint8_t> bytes;
  for (const char* path : {"ZELVOR\\BULLET.TGA", "BULLET.TGA", "a.txt", "A/B/C", "sub\\x"}) {
    if (reader.FindFile(path, entry) && reader.ReadWhole(entry, bytes))
      CheckAsPicture(bytes.data(), bytes.size());
  }
  std::vector<std::pair<std::string, archive::EntryInfo>> files;
  reader.Walk([&](const std::vector<std::string>& path, const archive::EntryInfo& found) {
    std::string joined;
    for (const std::string& name : path) joined += (joined.empty() ? "" : "\\") + name;
    if (!found.folder) files.emplace_back(joined, found);
  });
  for (const auto& [path, found] : files) {
    if (reader.ReadWhole(found, bytes)) CheckAsPicture(bytes.data(), bytes.size());
    if (reader.FindFile(path.c_str(), entry) && !entry.compressed() && entry.size > 3) {
      uint8_t piece[3];
      reader.ReadStored(entry, entry.size - 3, piece, sizeof piece);
    }
  }
  return 0;
}
