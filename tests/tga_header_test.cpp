// The check a picture passes before anything is decoded or allocated for it: its declared size
// against sane limits and against the bytes it has.
#include "platform/system/tga_header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;

// A TGA header and `dataBytes` bytes after it.
Bytes Picture(int type, int width, int height, int bits, size_t dataBytes) {
  Bytes bytes(18 + dataBytes, 0x40);
  std::fill(bytes.begin(), bytes.begin() + 18, 0);
  bytes[2] = static_cast<uint8_t>(type);
  bytes[12] = static_cast<uint8_t>(width);
  bytes[13] = static_cast<uint8_t>(width >> 8);
  bytes[14] = static_cast<uint8_t>(height);
  bytes[15] = static_cast<uint8_t>(height >> 8);
  bytes[16] = static_cast<uint8_t>(bits);
  return bytes;
}

// A run-length coded picture: `packets` given as (header byte, pixel count carried).
Bytes RunLengthPicture(int width, int height, const std::vector<uint8_t>& packets) {
  Bytes bytes = Picture(10, width, height, 32, 0);
  for (uint8_t packet : packets) {
    bytes.push_back(packet);
    size_t pixels = (packet & 0x80) != 0 ? 1 : (packet & 0x7F) + 1u;
    bytes.insert(bytes.end(), pixels * 4, 0x7F);
  }
  return bytes;
}
Bytes WithoutLastByte(Bytes bytes) {
  bytes.pop_back();
  return bytes;
}
}  // namespace

TEST(TgaHeader, AcceptsWhatTheGameDrawsAndRefusesTheRestBeforeAllocating) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* refusal;  // nullptr: accepted; otherwise a part of the reason
  };
  const Case cases[] = {
      {"32-bit raw, exactly its pixels", Picture(2, 3, 2, 32, 24), nullptr},
      {"24-bit raw with bytes to spare", Picture(2, 3, 2, 24, 30), nullptr},
      {"largest side allowed", Picture(2, kMaxPictureSide, 1, 32, 4u * kMaxPictureSide), nullptr},
      {"run-length, one run and one raw packet", RunLengthPicture(4, 2, {0x84, 0x02}), nullptr},
      {"crafted: 100 bytes declaring 16384 x 16384", Picture(2, 16384, 16384, 32, 82),
       "16384 x 16384"},
      {"crafted: 65535 x 65535", Picture(10, 65535, 65535, 32, 82), "65535 x 65535"},
      {"one side past the limit", Picture(2, kMaxPictureSide + 1, 1, 32, 16388), "4097 x 1"},
      {"no pixels at all", Picture(2, 0, 5, 32, 0), "0 x 5"},
      {"raw, one byte short", Picture(2, 3, 2, 32, 23), "truncated"},
      {"run-length, packets end early", RunLengthPicture(4, 2, {0x84}), "truncated"},
      {"run-length, packet cut short", WithoutLastByte(RunLengthPicture(4, 2, {0x84, 0x02})),
       "truncated"},
      {"colour-mapped", Picture(1, 2, 2, 8, 4), "not a true-colour"},
      {"16 bits a pixel", Picture(2, 2, 2, 16, 8), "24 nor 32"},
      {"header cut short", Bytes(17, 0), "too short"},
  };
  for (const Case& c : cases) {
    TgaHeader header;
    char reason[256] = "";
    bool accepted = CheckTgaPicture(c.bytes.data(), c.bytes.size(), header, reason, sizeof reason);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(accepted) << c.name << ": " << reason;
    } else {
      EXPECT_FALSE(accepted) << c.name;
      EXPECT_NE(std::string(reason).find(c.refusal), std::string::npos) << c.name << ": " << reason;
    }
  }
}

TEST(TgaHeader, AColourMapIsSkippedBeforeThePixels) {
  // Two map entries of 24 bits (6 bytes) and a 3-byte identification field before the pixels.
  Bytes bytes = Picture(2, 2, 1, 32, 3 + 6 + 8);
  bytes[0] = 3;
  bytes[1] = 1;
  bytes[5] = 2;
  bytes[7] = 24;
  TgaHeader header;
  char reason[256] = "";
  EXPECT_TRUE(CheckTgaPicture(bytes.data(), bytes.size(), header, reason, sizeof reason)) << reason;
  bytes.pop_back();
  EXPECT_FALSE(CheckTgaPicture(bytes.data(), bytes.size(), header, reason, sizeof reason));
}

// The game's own pictures are used where they lie: raw 32-bit pixels with 8 alpha bits, read
// left to right, become top-down ARGB rows on a word boundary; any other kind is left to the
// decoder untouched.
TEST(TgaHeader, RawPicturesAreArrangedInPlaceAndOthersLeftAlone) {
  // Two rows of two pixels, stored as blue, green, red, alpha.
  const uint32_t top[2] = {0x11223344u, 0x55667788u}, bottom[2] = {0x99aabbccu, 0xddeeff00u};
  auto make = [&](uint8_t descriptor, uint8_t textLength) {
    Bytes bytes = Picture(2, 2, 2, 32, 0);
    bytes[0] = textLength;
    bytes[17] = descriptor;
    bytes.insert(bytes.end(), textLength, 'x');
    bool topFirst = (descriptor & 0x20) != 0;
    for (const uint32_t* row : {topFirst ? top : bottom, topFirst ? bottom : top}) {
      for (int x = 0; x < 2; ++x) {
        for (int shift = 0; shift < 32; shift += 8)
          bytes.push_back(static_cast<uint8_t>(row[x] >> shift));
      }
    }
    return bytes;
  };
  // Each picture is read at every offset from a word boundary: pixels stored top down on a
  // boundary are used where they lie, all others are moved to one.
  for (uint8_t descriptor : {uint8_t{0x28}, uint8_t{0x08}}) {
    for (uint8_t textLength : {uint8_t{0}, uint8_t{2}, uint8_t{5}}) {
      for (size_t shift = 0; shift < 4; ++shift) {
        Bytes picture = make(descriptor, textLength);
        alignas(uint32_t) uint8_t memory[128] = {};
        ASSERT_LE(picture.size() + shift, sizeof memory);
        uint8_t* bytes = memory + shift;
        std::memcpy(bytes, picture.data(), picture.size());
        TgaHeader header;
        char reason[128];
        ASSERT_TRUE(CheckTgaPicture(bytes, picture.size(), header, reason, sizeof reason));
        uint8_t* pixels = ArrangeRawPixelsInPlace(bytes, picture.size(), header);
        SCOPED_TRACE(testing::Message() << "descriptor " << int{descriptor} << ", text "
                                        << int{textLength} << ", shift " << shift);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pixels) % alignof(uint32_t), 0u);
        uint8_t* stored = bytes + header.pixelsStart;
        bool inPlace = (descriptor & 0x20) != 0 &&
                       reinterpret_cast<uintptr_t>(stored) % alignof(uint32_t) == 0;
        EXPECT_EQ(pixels == stored, inPlace);
        EXPECT_GE(pixels, bytes);
        uint32_t words[4];
        std::memcpy(words, pixels, sizeof words);
        EXPECT_EQ(words[0], top[0]);
        EXPECT_EQ(words[1], top[1]);
        EXPECT_EQ(words[2], bottom[0]);
        EXPECT_EQ(words[3], bottom[1]);
      }
    }
  }
  struct Refused {
    const char* name;
    Bytes bytes;
  };
  Bytes noAlpha = make(0x20, 0), rightToLeft = make(0x38, 0);
  const Refused refused[] = {
      {"24-bit", Picture(2, 2, 2, 24, 12)},
      {"run-length", RunLengthPicture(2, 2, {0x83})},
      {"no alpha bits", noAlpha},
      {"right to left", rightToLeft},
  };
  for (const Refused& r : refused) {
    Bytes bytes = r.bytes;
    TgaHeader header;
    char reason[128];
    ASSERT_TRUE(CheckTgaPicture(bytes.data(), bytes.size(), header, reason, sizeof reason))
        << r.name << ": " << reason;
    EXPECT_EQ(ArrangeRawPixelsInPlace(bytes.data(), bytes.size(), header), nullptr) << r.name;
    EXPECT_EQ(bytes, r.bytes) << r.name;
  }
}
