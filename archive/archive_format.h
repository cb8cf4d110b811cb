// The asset archive's on-disk layout and its scramble key, shared by the game's reader and the
// archive tool: both must agree on every number here, so they live in this one place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/shift_jis.h"

namespace archive {

// Header at file offset 0.
constexpr size_t kHeaderSize = 24;
constexpr uint8_t kMagic0 = 0x44;  // "D"
constexpr uint8_t kMagic1 = 0x58;  // "X"
constexpr uint16_t kMaxVersion = 3;
constexpr uint16_t kWriteVersion = 2;
// Versions below 2 have no stored-size field and are never compressed.
constexpr uint16_t kFirstCompressedVersion = 2;

constexpr size_t kShortEntrySize = 40;
constexpr size_t kLongEntrySize = 44;
constexpr size_t kDirectoryRecordSize = 16;
constexpr uint32_t kFolderAttribute = 0x10;
constexpr uint32_t kStoredUncompressed = 0xFFFFFFFFu;
constexpr uint32_t kNoParent = 0xFFFFFFFFu;
// Bytes 8..31 of a file entry are free for the packer. Ours put a tag at 8 and the CRC-32 of
// the entry's uncompressed data at 12, so that damage to the data is found when it is read;
// entries without the tag (other packers) are read unchecked.
constexpr size_t kEntryChecksumTagOffset = 8;
constexpr size_t kEntryChecksumOffset = 12;
constexpr uint32_t kEntryChecksumTag = 0x3A435243u;  // "CRC:"

// Compressed block: decompressed size, block size (header included), escape byte, codes.
constexpr size_t kBlockHeaderSize = 9;
constexpr size_t kMinCopyLength = 4;
// The longest copy one code can make: (31 + (255 << 5)) + 4 bytes from at least 4 code bytes.
constexpr size_t kMaxCopyLength = 31 + (255u << 5) + 4;
constexpr size_t kMaxExpansionPerCodeByte = kMaxCopyLength / 4 + 1;
constexpr size_t kMaxDistance = 1u << 24;

// --- Scramble key ------------------------------------------------------------------------
constexpr size_t kKeySize = 12;
using WorkingKey = std::array<uint8_t, kKeySize>;

// What each key position does to its byte: rotate left by `rotation` bits, then invert if
// `invert`, then XOR with `mask`.
struct KeyTransform {
  uint8_t rotation;
  bool invert;
  uint8_t mask;
};
inline constexpr KeyTransform kKeyTransforms[kKeySize] = {
    {0, true, 0x00},   // invert
    {3, false, 0x00},  // rotate
    {0, false, 0x5A},  // XOR
    {5, true, 0x00},   // rotate, invert
    {2, false, 0xC3},  // rotate, XOR
    {0, false, 0x96},  // XOR
    {1, true, 0x00},   // rotate, invert
    {6, false, 0x00},  // rotate
    {0, true, 0x00},   // invert
    {7, false, 0x3C},  // rotate, XOR
    {4, false, 0x00},  // rotate
    {0, false, 0xE1},  // XOR
};
// The bytes a key is made of when no key string was ever set.
constexpr uint8_t kKeyFiller = 0xA7;
// Archives written without a key are plain: the fallback working key scrambles nothing.
constexpr uint8_t kFallbackKeyByte = 0x00;
// Only this many characters of a key string count.
constexpr size_t kMaxKeyLength = kKeySize;

// The key string repeated end to end to 12 bytes, before the per-position transform.
std::array<uint8_t, kKeySize> RepeatKey(const std::string& key);
// The 12-byte working key; an empty key string stands for "no key" (the filler).
WorkingKey DeriveWorkingKey(const std::string& key);
WorkingKey FallbackWorkingKey();

// XORs `bytes` that sit at absolute archive offset `offset` with the key. Applying it twice
// gives the original back, so it also scrambles.
void Descramble(uint8_t* bytes, size_t count, uint64_t offset, const WorkingKey& key);

// The CRC-32 (zlib's) of an entry's data, as the checksum field holds it.
uint32_t DataChecksum(const uint8_t* bytes, size_t count);

// --- Names -------------------------------------------------------------------------------
// A name as stored in the name table: upper-cased (double-byte characters kept as they are),
// zero-padded to 4-byte units with at least one zero.
struct PackedName {
  uint16_t units = 0;     // length in 4-byte units
  uint16_t checkSum = 0;  // 16-bit wrapping sum of the name's bytes
  std::string bytes;      // 4 * units bytes
};
// Packs `name` up to its end, a NUL or a "\\" (a double-byte character's second byte is never
// taken for an end). False if the name is too long for a name record.
bool PackName(const char* name, size_t length, PackedName& packed);

// --- Little-endian fields ----------------------------------------------------------------
inline uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void Write16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Write32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace archive
