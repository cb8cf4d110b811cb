// The archive's per-entry compression: an escape-byte LZ code with no entropy stage, so that
// decoding is a tight copy loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace archive {

struct BlockHeader {
  uint32_t decompressedSize = 0;
  uint32_t blockSize = 0;  // the whole block, these header bytes included
  uint8_t escape = 0;
};
// False if fewer than the header's bytes are available or the block size is impossible.
bool ReadBlockHeader(const uint8_t* block, size_t available, BlockHeader& header);

// Decodes the block (header included, `blockBytes` of it available) into exactly `outSize`
// bytes. False on any malformed code, a copy from before the output's start, output past
// `outSize`, or a code stream that ends before `outSize` bytes were made.
bool DecompressBlock(const uint8_t* block, size_t blockBytes, uint8_t* out, size_t outSize);

struct CompressOptions {
  int chainDepth = 256;     // candidates tried per position
  size_t niceLength = 512;  // a match this long ends the search
  bool lazy = true;         // try the next position before taking a match
};
// Encodes `size` bytes into a whole block (header included).
std::vector<uint8_t> CompressBlock(const uint8_t* data, size_t size,
                                   const CompressOptions& options = {});

}  // namespace archive
