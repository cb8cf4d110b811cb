/*
 * Judges a TGA picture by its header and the lengths of its data, then lets a raw 32-bit one be
 * drawn from the memory it was read into. CheckTgaPicture comes first and fills the TgaHeader
 * whose sides, order flags and pixelsStart ArrangeRawPixelsInPlace works from. The fields are
 * filled before they are tested, so after a refusal the header may hold values that were turned
 * down.
 */
#include "platform/system/tga_header.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
constexpr size_t kHeaderSize = kTgaPlainHeaderSize;
constexpr int kTrueColour = 2;
constexpr int kTrueColourRunLength = 10;

// Low byte first: 0x80 0x02 gives 0x280, which is 640.
int Read16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// With a capacity of 0 `reason` is not touched; a text too long for it is cut and still
// terminated.
bool Refuse(char* reason, size_t capacity, const char* text) {
  if (capacity > 0) std::snprintf(reason, capacity, "%s", text);
  return false;
}

// True if the run-length packets from `at` on cover exactly `pixels` pixels within `size`.
bool RunsCoverPixels(const uint8_t* bytes, size_t size, size_t at, uint64_t pixels,
                     size_t pixelBytes) {
  uint64_t covered = 0;
  while (covered < pixels) {
    if (at >= size) return false;
    // The low seven bits hold the count less one. At 4 bytes a pixel, 0x83 is a run of 4 pixels
    // with 4 bytes of payload, and 0x03 is 4 raw pixels with 16.
    uint8_t packet = bytes[at++];
    uint64_t count = (packet & 0x7Fu) + 1u;
    // A run packet holds one pixel, a raw packet one per pixel.
    size_t payload = (packet & 0x80u) != 0 ? pixelBytes : static_cast<size_t>(count) * pixelBytes;
    // `at` is at most `size` here, so the subtraction cannot wrap.
    if (payload > size - at) return false;
    at += payload;
    covered += count;
  }
  return true;
}
}  // namespace

bool CheckTgaPicture(const uint8_t* bytes, size_t size, TgaHeader& header, char* reason,
                     size_t reasonCapacity) {
  header = TgaHeader{};
  if (bytes == nullptr || size < kHeaderSize)
    return Refuse(reason, reasonCapacity, "too short for a TGA picture's header");
  int colourMapType = bytes[1];
  int type = bytes[2];
  int colourMapLength = Read16(bytes + 5);
  int colourMapBits = bytes[7];
  header.width = Read16(bytes + 12);
  header.height = Read16(bytes + 14);
  header.bitsPerPixel = bytes[16];
  header.runLength = type == kTrueColourRunLength;
  header.alphaBits = bytes[17] & 0x0f;
  header.rightToLeft = (bytes[17] & 0x10) != 0;
  header.topRowFirst = (bytes[17] & 0x20) != 0;
  if ((type != kTrueColour && type != kTrueColourRunLength) || colourMapType > 1)
    return Refuse(reason, reasonCapacity, "not a true-colour TGA picture");
  if (header.bitsPerPixel != 24 && header.bitsPerPixel != 32)
    return Refuse(reason, reasonCapacity, "a TGA picture of neither 24 nor 32 bits a pixel");
  if (header.width < 1 || header.height < 1 || header.width > kMaxPictureSide ||
      header.height > kMaxPictureSide) {
    if (reasonCapacity > 0) {
      std::snprintf(reason, reasonCapacity,
                    "a TGA picture declaring %d x %d pixels (1 to %d a side are accepted)",
                    header.width, header.height, kMaxPictureSide);
    }
    return false;
  }
  // A true-colour picture may still carry a colour map, which is skipped.
  size_t mapBytes = colourMapType == 0 ? 0
                                       : static_cast<size_t>(colourMapLength) *
                                             static_cast<size_t>((colourMapBits + 7) / 8);
  // The first byte is the length of a text field between the header and the colour map. With 10
  // bytes of text and 256 map entries of 24 bits, the pixels start at 18 + 10 + 768 = 796.
  size_t pixelsStart = kHeaderSize + bytes[0] + mapBytes;
  header.pixelsStart = pixelsStart;
  uint64_t pixels = static_cast<uint64_t>(header.width) * static_cast<uint64_t>(header.height);
  size_t pixelBytes = static_cast<size_t>(header.bitsPerPixel / 8);
  // The first test must stay first: it keeps `size - pixelsStart` from wrapping.
  bool complete = pixelsStart <= size &&
                  (header.runLength ? RunsCoverPixels(bytes, size, pixelsStart, pixels, pixelBytes)
                                    : pixels * pixelBytes <= size - pixelsStart);
  if (!complete) {
    if (reasonCapacity > 0) {
      std::snprintf(reason, reasonCapacity,
                    "a TGA picture of %d x %d pixels whose %zu bytes cannot hold them (truncated)",
                    header.width, header.height, size);
    }
    return false;
  }
  return true;
}

uint8_t* ArrangeRawPixelsInPlace(uint8_t* bytes, size_t size, const TgaHeader& header) {
  if (header.runLength || header.bitsPerPixel != 32 || header.alphaBits != 8 ||
      header.rightToLeft) {
    return nullptr;
  }
  // Each pixel is stored blue, green, red, alpha: a little-endian ARGB word as it stands.
  size_t rowBytes = static_cast<size_t>(header.width) * 4;
  size_t pixelBytes = rowBytes * static_cast<size_t>(header.height);
  if (header.pixelsStart > size || pixelBytes > size - header.pixelsStart) return nullptr;
  uint8_t* stored = bytes + header.pixelsStart;
  if (header.topRowFirst && reinterpret_cast<uintptr_t>(stored) % alignof(uint32_t) == 0)
    return stored;
  // The header is longer than the few bytes that bring the front to a word boundary.
  uint8_t* front =
      bytes + (alignof(uint32_t) - reinterpret_cast<uintptr_t>(bytes) % alignof(uint32_t)) %
                  alignof(uint32_t);
  // The two stretches may overlap, hence memmove. If `bytes` lies 1 past a word boundary, `front`
  // is 3 bytes in; if it lies on one, the outer remainder turns 4 into 0. The file's header is
  // overwritten from here on.
  std::memmove(front, stored, pixelBytes);
  if (!header.topRowFirst) {
    uint8_t* top = front;
    uint8_t* bottom = front + pixelBytes - rowBytes;
    // Swaps rows from both ends inward. Of 5 rows, 0 and 4 then 1 and 3 change places, and row 2
    // stays where the pointers meet.
    for (; top < bottom; top += rowBytes, bottom -= rowBytes)
      std::swap_ranges(top, top + rowBytes, bottom);
  }
  return front;
}
