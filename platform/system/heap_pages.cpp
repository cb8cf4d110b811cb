#include "platform/system/heap_pages.h"

#include <cstdint>
#include <cstdlib>  // before the test: it says which C library this is

#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

void AskForLargeHeapPages() {
  constexpr size_t kLargePage = size_t{2} << 20;
  // The heap grows by this much address space at a time; untouched, it costs nothing.
  constexpr size_t kReach = size_t{64} << 20;
  // Blocks up to the C library's largest limit come from the heap rather than from mappings of
  // their own, which would get small pages.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TOP_PAD, static_cast<int>(kReach));
  auto before = reinterpret_cast<uintptr_t>(sbrk(0));
  // Through a volatile pointer: a block made and freed unused may be left out by the compiler.
  void* volatile grow = std::malloc(kReach / 4);
  std::free(grow);
  auto after = reinterpret_cast<uintptr_t>(sbrk(0));
  // A heap of another making (a sanitizer's) leaves the program break where it was.
  uintptr_t first = (before + kLargePage - 1) / kLargePage * kLargePage;
  if (after > first) madvise(reinterpret_cast<void*>(first), after - first, MADV_HUGEPAGE);
}
#else
// The browser's memory is one array with no pages to ask for.
void AskForLargeHeapPages() {}
#endif
