// The game's generated pictures read back the way the game reads them: out of zelvor.dat in
// the run folder, with archive lookup on as the game has it from start-up.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/system/files.h"

namespace {
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> bgra;  // top row first
  uint8_t Channel(int x, int y, int c) const {
    return bgra[(static_cast<size_t>(y) * width + x) * 4 + c];
  }
  uint8_t Alpha(int x, int y) const { return Channel(x, y, 3); }
  uint8_t Light(int x, int y) const {
    return std::max({Channel(x, y, 0), Channel(x, y, 1), Channel(x, y, 2)});
  }
};

std::vector<uint8_t> ReadAsset(const std::string& path) {
  EnableArchiveLookup(1);
  SetArchiveExtension("dat");
  SetArchiveKey(KELVARO_ARCHIVE_KEY);
  std::vector<uint8_t> bytes;
  ReadWholeAssetFile(path.c_str(), bytes);
  EnableArchiveLookup(0);
  return bytes;
}

// Uncompressed 32-bit true-colour TGA, either row order.
Picture LoadPicture(const std::string& name) {
  const std::vector<uint8_t> bytes = ReadAsset("zelvor\\" + name);
  Picture picture;
  if (bytes.size() < 18 || bytes[2] != 2 || bytes[16] != 32) {
    ADD_FAILURE() << name << " is missing or not a 32-bit uncompressed TGA";
    return picture;
  }
  const int width = bytes[12] | (bytes[13] << 8);
  const int height = bytes[14] | (bytes[15] << 8);
  const size_t pixels = static_cast<size_t>(width) * height * 4;
  const size_t start = 18 + bytes[0];
  if (bytes.size() < start + pixels) {
    ADD_FAILURE() << name << " is truncated";
    return picture;
  }
  picture.width = width;
  picture.height = height;
  picture.bgra.resize(pixels);
  const bool topFirst = (bytes[17] & 0x20) != 0;
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    const int fileRow = topFirst ? y : height - 1 - y;
    std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(start + fileRow * row), row,
                picture.bgra.begin() + static_cast<ptrdiff_t>(y * row));
  }
  return picture;
}
}  // namespace
