// The header of a TGA picture, checked before anything is decoded or allocated for it: a broken
// or hostile file must not make the game reserve memory for a picture its bytes cannot hold.
#pragma once

#include <cstddef>
#include <cstdint>

// The game's largest sheet is far smaller; a side past this is taken for damage.
constexpr int kMaxPictureSide = 4096;

struct TgaHeader {
  int width = 0, height = 0;
  int bitsPerPixel = 0;
  bool runLength = false;
  int alphaBits = 0;
  bool topRowFirst = false;  // rows are stored top to bottom (bottom to top otherwise)
  bool rightToLeft = false;  // pixels in a row are stored from the right
  size_t pixelsStart = 0;    // where the pixel data begins
};

// Reads and checks the header of `size` bytes of TGA: a true-colour picture of 24 or 32 bits,
// raw or run-length coded, each side 1..kMaxPictureSide, and enough bytes for every pixel it
// declares (the run-length packets are walked, nothing is decoded). False, with a one-line
// reason in `reason`, for anything else.
bool CheckTgaPicture(const uint8_t* bytes, size_t size, TgaHeader& header, char* reason,
                     size_t reasonCapacity);

// Where a TGA with no text field and no colour map keeps its first pixel (the game's own).
constexpr size_t kTgaPlainHeaderSize = 18;

// For a picture whose pixels are stored as they are drawn from (raw, 32 bits with 8 of alpha,
// left to right: what the game's own pictures are), arranges them in place as top-down rows of
// 32-bit ARGB and says where they start: where they lie, if they are stored top down on a
// 4-byte boundary, or else moved to the first such boundary of `bytes`. The picture is then ready
// without a decoder and with no copy of its size. Null, `bytes` untouched, for any other kind.
// `header` is CheckTgaPicture's for these `size` bytes.
uint8_t* ArrangeRawPixelsInPlace(uint8_t* bytes, size_t size, const TgaHeader& header);
