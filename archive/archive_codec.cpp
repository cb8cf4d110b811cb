/*
 * Packs bytes into a block of literals and back-references, and unpacks them again. After the
 * header, bytes stand for themselves until the block's escape byte; what follows that is either
 * the escape again, for one literal of that value, or a code for a copy of earlier output by
 * length and distance. CompressBlock picks the escape, asks MatchFinder for repeats and sends its
 * choices through CodeWriter, whose layout DecompressBlock reads back, so the two must change
 * together.
 */
#include "archive/archive_codec.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "archive/archive_format.h"

namespace archive {

// blockSize counts the header too and may be smaller than `available`. The fields are filled in
// even when the sizes make the result false.
bool ReadBlockHeader(const uint8_t* block, size_t available, BlockHeader& header) {
  if (available < kBlockHeaderSize) return false;
  header.decompressedSize = Read32(block);
  header.blockSize = Read32(block + 4);
  header.escape = block[8];
  return header.blockSize >= kBlockHeaderSize && header.blockSize <= available;
}

// `out` must hold outSize bytes, and outSize must equal the size in the header. A false result can
// leave the front of `out` already written.
bool DecompressBlock(const uint8_t* block, size_t blockBytes, uint8_t* out, size_t outSize) {
  BlockHeader header;
  if (!ReadBlockHeader(block, blockBytes, header)) return false;
  if (header.decompressedSize != outSize) return false;
  const uint8_t escape = header.escape;
  const uint8_t* in = block + kBlockHeaderSize;
  const uint8_t* const end = block + header.blockSize;
  size_t made = 0;
  while (in < end) {
    // Literals run up to the next escape byte.
    const void* found = std::memchr(in, escape, static_cast<size_t>(end - in));
    const uint8_t* stop = found ? static_cast<const uint8_t*>(found) : end;
    size_t run = static_cast<size_t>(stop - in);
    if (run > outSize - made) return false;
    if (run > 0) std::memcpy(out + made, in, run);
    made += run;
    in = stop;
    if (in == end) break;
    if (++in == end) return false;
    uint8_t code = *in++;
    if (code == escape) {
      if (made == outSize) return false;
      out[made++] = escape;
      continue;
    }
    // Codes above the escape were moved up by one to keep its value free; this moves them back.
    // With escape 10, code 70 gives m = 69: length field 8, an extra length byte, two distance
    // bytes. An extra byte of 1 then makes the length kMinCopyLength + 8 + 32.
    unsigned m = code > escape ? code - 1u : code;
    size_t length = (m >> 3) + kMinCopyLength;
    if (m & 4u) {
      if (in == end) return false;
      length += static_cast<size_t>(*in++) << 5;
    }
    unsigned distanceBytes = (m & 3u) + 1;
    if (distanceBytes == 4 || static_cast<size_t>(end - in) < distanceBytes) return false;
    size_t distance = 0;
    for (unsigned k = 0; k < distanceBytes; ++k) distance |= static_cast<size_t>(in[k]) << (8 * k);
    in += distanceBytes;
    distance += 1;
    if (distance > made || length > outSize - made) return false;
    uint8_t* dst = out + made;
    const uint8_t* src = dst - distance;
    made += length;
    // An overlapping copy repeats the last `distance` bytes; copy in spans that never overlap,
    // each twice as long as the one before.
    while (length > 0) {
      // src stays put while dst advances, so the gap doubles: distance 3 and length 10 copy 3, 6
      // and 1 bytes.
      size_t chunk = std::min(length, static_cast<size_t>(dst - src));
      std::memcpy(dst, src, chunk);
      dst += chunk;
      length -= chunk;
    }
  }
  return made == outSize;
}

namespace {
constexpr int kHashBits = 16;
constexpr uint32_t kNoPosition = 0xFFFFFFFFu;

// Callers make sure that four bytes can be read at p. Different bytes may share a hash, so Find
// compares the bytes themselves.
uint32_t Hash4(const uint8_t* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, 4);
  return (v * 2654435761u) >> (32 - kHashBits);
}

// Distances are stored less one, so 256 still fits in one byte and 257 takes two.
size_t DistanceBytes(size_t distance) {
  size_t value = distance - 1;
  return value < (1u << 8) ? 1 : value < (1u << 16) ? 2 : 3;
}

// Must agree with what CodeWriter::Copy writes. A length below kMinCopyLength would wrap in the
// subtraction.
size_t CopyCost(size_t length, size_t distance) {
  return 2 + (length - kMinCopyLength > 31 ? 1 : 0) + DistanceBytes(distance);
}

struct Match {
  size_t length = 0;
  size_t distance = 0;
  long saving = 0;  // bytes saved over sending the same bytes as literals
};

// Chains of positions with the same hash: head_ has the newest, prev_ leads from each to the one
// before. Positions must be inserted in rising order, since Find counts on meeting the nearest
// first.
class MatchFinder {
 public:
  MatchFinder(const uint8_t* data, size_t size, const CompressOptions& options)
      : data_(data), size_(size), options_(options), prev_(size, kNoPosition) {
    head_.fill(kNoPosition);
  }

  void Insert(size_t position) {
    if (position + 4 > size_) return;
    uint32_t h = Hash4(data_ + position);
    prev_[position] = head_[h];
    head_[h] = static_cast<uint32_t>(position);
  }

  // The best match at `position` among earlier positions already inserted.
  Match Find(size_t position) const {
    Match best;
    if (position + 4 > size_) return best;
    size_t maxLength = std::min(kMaxCopyLength, size_ - position);
    const uint8_t* here = data_ + position;
    uint32_t candidate = head_[Hash4(here)];
    for (int depth = options_.chainDepth; depth > 0 && candidate != kNoPosition; --depth) {
      size_t distance = position - candidate;
      if (distance > kMaxDistance) break;
      const uint8_t* there = data_ + candidate;
      candidate = prev_[candidate];
      // Nearer candidates came first, so one that is not longer than the best cannot beat it.
      if (there[best.length] != here[best.length]) continue;
      size_t length = 0;
      while (length < maxLength && there[length] == here[length]) ++length;
      if (length < kMinCopyLength) continue;
      long saving = static_cast<long>(length) - static_cast<long>(CopyCost(length, distance));
      // On a tie the nearer match stays: one byte more of length gains nothing if the distance
      // takes one byte more.
      if (saving > best.saving) best = {length, distance, saving};
      if (length >= options_.niceLength || length == maxLength) break;
    }
    return best;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  CompressOptions options_;
  std::array<uint32_t, 1u << kHashBits> head_{};
  std::vector<uint32_t> prev_;
};

class CodeWriter {
 public:
  CodeWriter(std::vector<uint8_t>& out, uint8_t escape) : out_(out), escape_(escape) {}

  void Literal(uint8_t byte) {
    out_.push_back(byte);
    if (byte == escape_) out_.push_back(escape_);
  }

  void Copy(size_t length, size_t distance) {
    size_t lengthCode = length - kMinCopyLength;
    size_t value = distance - 1;
    unsigned distanceField = static_cast<unsigned>(DistanceBytes(distance) - 1);
    bool extra = lengthCode > 31;
    // The distance field stops at 2, so m is at most 248 + 4 + 2 = 254 and still fits in a byte
    // when moved up by one.
    unsigned m = static_cast<unsigned>((lengthCode & 31) << 3) | (extra ? 4u : 0u) | distanceField;
    out_.push_back(escape_);
    out_.push_back(static_cast<uint8_t>(m < escape_ ? m : m + 1));
    if (extra) out_.push_back(static_cast<uint8_t>(lengthCode >> 5));
    for (unsigned k = 0; k <= distanceField; ++k)
      out_.push_back(static_cast<uint8_t>(value >> (8 * k)));
  }

 private:
  std::vector<uint8_t>& out_;
  uint8_t escape_;
};
}  // namespace

std::vector<uint8_t> CompressBlock(const uint8_t* data, size_t size,
                                   const CompressOptions& options) {
  // The rarest byte value is the escape, so the fewest literals need doubling.
  std::array<size_t, 256> counts{};
  for (size_t i = 0; i < size; ++i) ++counts[data[i]];
  uint8_t escape =
      static_cast<uint8_t>(std::min_element(counts.begin(), counts.end()) - counts.begin());

  std::vector<uint8_t> out(kBlockHeaderSize, 0);
  out.reserve(size / 2 + kBlockHeaderSize + 16);
  CodeWriter writer(out, escape);
  MatchFinder finder(data, size, options);

  size_t position = 0;
  Match pending;  // a match found at `position`, waiting on the next position's
  bool havePending = false;
  while (position < size) {
    Match match = havePending ? pending : finder.Find(position);
    havePending = false;
    if (match.saving <= 0) {
      writer.Literal(data[position]);
      finder.Insert(position);
      ++position;
      continue;
    }
    if (options.lazy && match.length < options.niceLength && position + 1 < size) {
      // Inserted before looking ahead, so that position + 1 can match at distance 1; the loop
      // after the copy below therefore starts at k = 1.
      finder.Insert(position);
      Match next = finder.Find(position + 1);
      long literalPenalty = data[position] == escape ? 1 : 0;
      // Waiting sends this byte as a literal, which costs an extra byte if it is the escape.
      // Against a saving of 5 here, a 6 at the next position wins for an ordinary byte but not for
      // the escape.
      if (next.saving - literalPenalty > match.saving) {
        writer.Literal(data[position]);
        ++position;
        pending = next;
        havePending = true;
        continue;
      }
      writer.Copy(match.length, match.distance);
      for (size_t k = 1; k < match.length; ++k) finder.Insert(position + k);
    } else {
      writer.Copy(match.length, match.distance);
      for (size_t k = 0; k < match.length; ++k) finder.Insert(position + k);
    }
    position += match.length;
  }
  // The block's size is known only now, so the header reserved at the start is filled last. Empty
  // input gives a header alone.
  Write32(out.data(), static_cast<uint32_t>(size));
  Write32(out.data() + 4, static_cast<uint32_t>(out.size()));
  out[8] = escape;
  return out;
}

}  // namespace archive
