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
};

// Reads and checks the header of `size` bytes of TGA: a true-colour picture of 24 or 32 bits,
// raw or run-length coded, each side 1..kMaxPictureSide, and enough bytes for every pixel it
// declares (the run-length packets are walked, nothing is decoded). False, with a one-line
// reason in `reason`, for anything else.
bool CheckTgaPicture(const uint8_t* bytes, size_t size, TgaHeader& header, char* reason,
                     size_t reasonCapacity);
