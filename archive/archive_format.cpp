/*
 * Turns a key string into the 12-byte working key, XORs archive bytes with it, and makes checksums
 * and name records. DeriveWorkingKey repeats the string to 12 bytes, then changes each byte by its
 * position's transform. Descramble picks the key byte from the absolute file offset, so a piece
 * read from the middle of an archive decodes by itself if the caller passes its true offset.
 * PackName gives names the form in which the reader compares them byte for byte.
 */
#include "archive/archive_format.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace archive {

namespace {
uint8_t RotateLeft(uint8_t value, int bits) {
  bits &= 7;
  if (bits == 0) return value;
  return static_cast<uint8_t>((value << bits) | (value >> (8 - bits)));
}

WorkingKey Transform(const std::array<uint8_t, kKeySize>& raw) {
  WorkingKey key{};
  for (size_t i = 0; i < kKeySize; ++i) {
    // A key byte 0x41 at position 4 rotates left by 2 to 0x05, and XOR with 0xC3 makes it 0xC6.
    uint8_t b = RotateLeft(raw[i], kKeyTransforms[i].rotation);
    if (kKeyTransforms[i].invert) b = static_cast<uint8_t>(~b);
    key[i] = static_cast<uint8_t>(b ^ kKeyTransforms[i].mask);
  }
  return key;
}
}  // namespace

std::array<uint8_t, kKeySize> RepeatKey(const std::string& key) {
  std::array<uint8_t, kKeySize> raw{};
  if (key.empty()) {
    raw.fill(kKeyFiller);
    return raw;
  }
  for (size_t i = 0; i < kKeySize; ++i) raw[i] = static_cast<uint8_t>(key[i % key.size()]);
  return raw;
}

WorkingKey DeriveWorkingKey(const std::string& key) { return Transform(RepeatKey(key)); }

WorkingKey FallbackWorkingKey() {
  WorkingKey key{};
  key.fill(kFallbackKeyByte);
  return key;
}

void Descramble(uint8_t* bytes, size_t count, uint64_t offset, const WorkingKey& key) {
  size_t position = static_cast<size_t>(offset % kKeySize);
  size_t i = 0;
  // Up to the next key-aligned offset byte by byte, then whole 12-byte blocks.
  for (; i < count && position != 0; ++i) {
    bytes[i] ^= key[position];
    position = (position + 1) % kKeySize;
  }
  uint64_t key8 = 0;
  uint32_t key4 = 0;
  std::memcpy(&key8, key.data(), 8);
  std::memcpy(&key4, key.data() + 8, 4);
  for (; i + kKeySize <= count; i += kKeySize) {
    uint64_t word8 = 0;
    uint32_t word4 = 0;
    std::memcpy(&word8, bytes + i, 8);
    std::memcpy(&word4, bytes + i + 8, 4);
    word8 ^= key8;
    word4 ^= key4;
    std::memcpy(bytes + i, &word8, 8);
    std::memcpy(bytes + i + 8, &word4, 4);
  }
  // The block loop stops on a key-aligned offset, so the rest, at most 11 bytes, starts at key
  // byte 0.
  for (size_t k = 0; i < count; ++i, ++k) bytes[i] ^= key[k];
}

uint32_t DataChecksum(const uint8_t* bytes, size_t count) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most 4 GiB - 1 at a time.
  while (count > 0) {
    uInt piece = static_cast<uInt>(std::min<size_t>(count, 1u << 30));
    crc = crc32(crc, bytes, piece);
    bytes += piece;
    count -= piece;
  }
  return static_cast<uint32_t>(crc);
}

bool PackName(const char* name, size_t length, PackedName& packed) {
  packed = PackedName{};
  std::string out;
  uint16_t sum = 0;
  for (size_t i = 0; i < length && name[i] != '\0';) {
    uint8_t c = static_cast<uint8_t>(name[i]);
    // A lead byte with nothing after it is packed as a single byte.
    if (IsShiftJisLeadByte(c) && i + 1 < length && name[i + 1] != '\0') {
      uint8_t trail = static_cast<uint8_t>(name[i + 1]);
      out.push_back(static_cast<char>(c));
      out.push_back(static_cast<char>(trail));
      sum = static_cast<uint16_t>(sum + c + trail);
      i += 2;
      continue;
    }
    if (c == '\\') break;
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    out.push_back(static_cast<char>(c));
    sum = static_cast<uint16_t>(sum + c);
    ++i;
  }
  // The added unit guarantees a closing zero: "ABC" fits 1 unit, "ABCD" takes 2, an empty name 1.
  size_t units = out.size() / 4 + 1;
  if (units > 0xFFFF) return false;
  out.resize(units * 4, '\0');
  packed.units = static_cast<uint16_t>(units);
  packed.checkSum = sum;
  packed.bytes = std::move(out);
  return true;
}

}  // namespace archive
