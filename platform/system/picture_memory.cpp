#include "platform/system/picture_memory.h"

#include <cstdlib>
#include <mutex>
#include <utility>

#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
#include <sys/mman.h>
#endif

namespace {
constexpr size_t kCacheLine = 64;
#if defined(__EMSCRIPTEN__)
// The page keeps only the first screens' pictures and the canvas at start (the rest is read
// after the title shows); the memory the block takes from the program's is backed by the
// browser only where it is written.
constexpr size_t kBlockBytes = size_t{8} << 20;
#else
// The game's sheets and canvas fit three times over; address space untouched costs nothing.
constexpr size_t kBlockBytes = size_t{64} << 20;
#endif

size_t AlignUp(size_t value, size_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

// Parts are given out one after the other from `next`; once every part is back the block is
// used again from its start.
struct Block {
  std::mutex lock;
  bool reserved = false;
  bool unavailable = false;
  uint8_t* start = nullptr;
  size_t next = 0;
  size_t bytesOut = 0;
  int partsOut = 0;
};
Block gBlock;

#if defined(__EMSCRIPTEN__)
// The browser's memory is one array with no pages to ask for or give back: the block is plain
// memory of the program's, never zeroed, so that a picture read into it is written once (a
// picture of its own is zeroed first, and its memory's first touch is most of what it costs).
bool Reserve(Block& block) {
  if (block.reserved || block.unavailable) return block.reserved;
  block.start = static_cast<uint8_t*>(std::malloc(kBlockBytes));
  block.reserved = block.start != nullptr;
  block.unavailable = !block.reserved;
  return block.reserved;
}
void GiveBackPages(uint8_t*, size_t) {}
#elif defined(_WIN32)
// Windows gives large pages only to accounts granted the right to lock memory, which players'
// accounts are not.
bool Reserve(Block&) { return false; }
void GiveBackPages(uint8_t*, size_t) {}
#else
constexpr size_t kLargePage = size_t{2} << 20;
constexpr size_t kSmallPage = 4096;

bool Reserve(Block& block) {
  if (block.reserved || block.unavailable) return block.reserved;
  // A large page must start on its own boundary: more is mapped, and the ends trimmed.
  size_t mapped = kBlockBytes + kLargePage;
  void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (raw == MAP_FAILED) {
    block.unavailable = true;
    return false;
  }
  auto* first = static_cast<uint8_t*>(raw);
  auto* aligned =
      reinterpret_cast<uint8_t*>(AlignUp(reinterpret_cast<uintptr_t>(first), kLargePage));
  if (aligned > first) munmap(first, static_cast<size_t>(aligned - first));
  size_t after = mapped - static_cast<size_t>(aligned - first) - kBlockBytes;
  if (after > 0) munmap(aligned + kBlockBytes, after);
  // Without large pages (switched off on this system) the block still serves, page by page.
  madvise(aligned, kBlockBytes, MADV_HUGEPAGE);
  block.start = aligned;
  block.reserved = true;
  return true;
}

// The whole small pages of [from, from + size) go back to the system; the pages at the ends
// may hold a neighbour's bytes.
void GiveBackPages(uint8_t* from, size_t size) {
  uintptr_t first = AlignUp(reinterpret_cast<uintptr_t>(from), kSmallPage);
  uintptr_t last = (reinterpret_cast<uintptr_t>(from) + size) / kSmallPage * kSmallPage;
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}
#endif
}  // namespace

PictureBytes::PictureBytes(std::vector<uint8_t>&& own)
    : own_(std::move(own)), data_(own_.data()), size_(own_.size()) {}

PictureBytes::PictureBytes(PictureBytes&& other) noexcept { *this = std::move(other); }

PictureBytes& PictureBytes::operator=(PictureBytes&& other) noexcept {
  if (this == &other) return *this;
  reset();
  // A vector moved keeps its memory, so `data_` stays valid.
  own_ = std::move(other.own_);
  data_ = std::exchange(other.data_, nullptr);
  size_ = std::exchange(other.size_, 0);
  fromBlock_ = std::exchange(other.fromBlock_, false);
  return *this;
}

PictureBytes::~PictureBytes() { reset(); }

void PictureBytes::reset() {
  if (fromBlock_) {
    std::lock_guard<std::mutex> hold(gBlock.lock);
    gBlock.bytesOut -= size_;
    if (--gBlock.partsOut == 0) {
      GiveBackPages(gBlock.start, gBlock.next);
      gBlock.next = 0;
    } else {
      GiveBackPages(data_, size_);
    }
  }
  own_ = std::vector<uint8_t>();
  data_ = nullptr;
  size_ = 0;
  fromBlock_ = false;
}

PictureBytes TakePictureMemory(size_t size, size_t alignedAt) {
  PictureBytes bytes;
  if (size == 0 || alignedAt >= kBlockBytes) return bytes;
  std::lock_guard<std::mutex> hold(gBlock.lock);
  if (!Reserve(gBlock)) return bytes;
  size_t offset = AlignUp(gBlock.next + alignedAt, kCacheLine) - alignedAt;
  if (offset > kBlockBytes || size > kBlockBytes - offset) return bytes;
  gBlock.next = offset + size;
  gBlock.bytesOut += size;
  ++gBlock.partsOut;
  bytes.data_ = gBlock.start + offset;
  bytes.size_ = size;
  bytes.fromBlock_ = true;
  return bytes;
}

PictureMemoryUse PictureMemoryInUse() {
  std::lock_guard<std::mutex> hold(gBlock.lock);
  return PictureMemoryUse{gBlock.bytesOut, gBlock.partsOut};
}
