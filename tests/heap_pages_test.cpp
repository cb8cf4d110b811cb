#include "platform/system/heap_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// The flags /proc/self/smaps gives the mapping that holds `address`; empty if none does.
[[maybe_unused]] std::string MappingFlags(const void* address) {
  std::FILE* maps = std::fopen("/proc/self/smaps", "r");
  if (maps == nullptr) return "";
  auto wanted = reinterpret_cast<uintptr_t>(address);
  bool inside = false;
  std::string flags;
  char line[512];
  while (std::fgets(line, sizeof line, maps) != nullptr) {
    unsigned long long from = 0, to = 0;
    if (std::sscanf(line, "%llx-%llx ", &from, &to) == 2) {
      inside = from <= wanted && wanted < to;
    } else if (inside && std::string(line).rfind("VmFlags:", 0) == 0) {
      flags = line;
      break;
    }
  }
  std::fclose(maps);
  return flags;
}

// Once asked, the heap grows in memory marked for large pages, and blocks of many megabytes
// (sounds converted for the mixer) come from it; nothing, the compiler included, left the heap
// as it was. The block is larger than any space the test program's heap has free already.
TEST(HeapPages, TheHeapGrowsInMemoryMarkedForLargePages) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's heap is its own";
#else
  AskForLargeHeapPages();
  constexpr size_t kSize = size_t{24} << 20;
  auto* volatile block = static_cast<char*>(std::malloc(kSize));
  ASSERT_NE(block, nullptr);
  std::string flags = MappingFlags(block + kSize - 1);
  std::free(block);
  ASSERT_FALSE(flags.empty());
  EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
#endif
}
}  // namespace
