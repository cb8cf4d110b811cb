// Memory for pictures read whole. The game reads 16 MB of sheets before its first frame, and
// on a virtual machine the first touch of each fresh 4 KiB page costs more than decompressing
// into it. The pictures checked at start therefore share one block that the system is asked
// to back with 2 MiB pages, laid end to end so that those pages are filled; the canvas too. In
// a browser, which has no pages to ask for, the block spares their being zeroed first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A picture's bytes: memory of their own, or a part of the shared block. Moved, never copied;
// a part goes back to the block when its bytes go.
class PictureBytes {
 public:
  PictureBytes() = default;
  explicit PictureBytes(std::vector<uint8_t>&& own);
  PictureBytes(PictureBytes&& other) noexcept;
  PictureBytes& operator=(PictureBytes&& other) noexcept;
  PictureBytes(const PictureBytes&) = delete;
  PictureBytes& operator=(const PictureBytes&) = delete;
  ~PictureBytes();

  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool shared() const { return fromBlock_; }
  void reset();

 private:
  friend PictureBytes TakePictureMemory(size_t size, size_t alignedAt);
  std::vector<uint8_t> own_;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  bool fromBlock_ = false;
};

// `size` bytes of the shared block, placed so that `data() + alignedAt` starts a cache line
// (where a picture's pixels begin, so that they can be drawn where they lie). Their contents
// are unspecified. Empty when the block has no room left, or the system gives no block; the
// caller then reads into memory of its own.
PictureBytes TakePictureMemory(size_t size, size_t alignedAt);

// How many bytes of the block are given out, and in how many parts (for tests).
struct PictureMemoryUse {
  size_t bytes = 0;
  int parts = 0;
};
PictureMemoryUse PictureMemoryInUse();
