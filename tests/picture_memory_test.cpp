#include "platform/system/picture_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {
bool Overlap(const PictureBytes& a, const PictureBytes& b) {
  return a.data() < b.data() + b.size() && b.data() < a.data() + a.size();
}

// Parts are laid end to end with their pixels on a cache line, hold what is written into them
// while their neighbours are written too, and are counted until they go.
TEST(PictureMemory, PartsAreAlignedApartAndCounted) {
  const PictureMemoryUse before = PictureMemoryInUse();
  const size_t sizes[] = {18 + 640 * 480 * 4, 1, 4096, 18 + 256 * 4, 3 << 20};
  const size_t alignedAt[] = {18, 0, 7, 18, 100};
  std::vector<PictureBytes> parts;
  size_t taken = 0;
  for (size_t i = 0; i < std::size(sizes); ++i) {
    PictureBytes part = TakePictureMemory(sizes[i], alignedAt[i]);
    ASSERT_EQ(part.size(), sizes[i]) << i;
    ASSERT_TRUE(part.shared());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(part.data() + alignedAt[i]) % 64, 0u) << i;
    std::memset(part.data(), static_cast<int>(i + 1), part.size());
    for (const PictureBytes& earlier : parts) EXPECT_FALSE(Overlap(earlier, part)) << i;
    taken += sizes[i];
    parts.push_back(std::move(part));
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    const uint8_t* bytes = parts[i].data();
    EXPECT_TRUE(std::all_of(bytes, bytes + parts[i].size(), [i](uint8_t b) {
      return b == static_cast<uint8_t>(i + 1);
    })) << i;
  }
  EXPECT_EQ(PictureMemoryInUse().parts, before.parts + static_cast<int>(parts.size()));
  EXPECT_EQ(PictureMemoryInUse().bytes, before.bytes + taken);

  // A part moved is still one part; one reset is back at once.
  PictureBytes moved = std::move(parts[0]);
  EXPECT_TRUE(parts[0].empty());
  EXPECT_EQ(PictureMemoryInUse().parts, before.parts + static_cast<int>(parts.size()));
  moved.reset();
  EXPECT_EQ(PictureMemoryInUse().parts, before.parts + static_cast<int>(parts.size()) - 1);
  parts.clear();
  EXPECT_EQ(PictureMemoryInUse().parts, before.parts);
  EXPECT_EQ(PictureMemoryInUse().bytes, before.bytes);
}

// Once every part is back the block is used again from its start; a part too large for it is
// refused, and the caller reads into memory of its own.
TEST(PictureMemory, TheBlockIsUsedAgainOnceEveryPartIsBack) {
  ASSERT_EQ(PictureMemoryInUse().parts, 0) << "a part of an earlier test is still out";
  uint8_t* first = TakePictureMemory(1000, 18).data();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(TakePictureMemory(1000, 18).data(), first);
  {
    PictureBytes held = TakePictureMemory(1000, 18);
    EXPECT_EQ(held.data(), first);
    EXPECT_NE(TakePictureMemory(1000, 18).data(), first) << "the block's start is taken";
  }
  EXPECT_TRUE(TakePictureMemory(size_t{1} << 40, 0).empty());
  EXPECT_TRUE(TakePictureMemory(0, 0).empty());
  EXPECT_EQ(PictureMemoryInUse().parts, 0);
}

TEST(PictureMemory, BytesOfTheirOwnAreHeldAsTheyCame) {
  std::vector<uint8_t> own = {1, 2, 3};
  const uint8_t* where = own.data();
  PictureBytes bytes(std::move(own));
  EXPECT_FALSE(bytes.shared());
  EXPECT_EQ(bytes.data(), where);
  EXPECT_EQ(bytes.size(), 3u);
  PictureBytes moved = std::move(bytes);
  EXPECT_EQ(moved.data(), where);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(PictureMemoryInUse().parts, 0);
}
}  // namespace
