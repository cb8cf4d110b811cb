// The archive's compression against zlib at levels 6 and 9, on a fixed mixed corpus and, when a
// build has made them, on the game's own assets. Each file is compressed on its own, as the
// archive does with its entries. Rows per corpus: compressed size and compression time, then
// decompression throughput.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/archive_codec.h"

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Corpus = std::vector<Bytes>;

// Draws words with a linear congruential generator from a fixed seed, so every run compresses the
// same bytes and results can be compared. The word list must keep 15 entries to match the modulus
// below.
Bytes TextLike(size_t size) {
  static const char* const words[] = {"the ",   "bullet ", "curtain ", "boss ",   "spell ",
                                      "graze ", "item ",   "focus ",   "player ", "familiar ",
                                      "of ",    "and ",    "fires ",   "a ",      "ring\n"};
  Bytes out;
  uint32_t state = 12345;
  while (out.size() < size) {
    state = state * 1103515245u + 12345u;
    // The index comes from bits 16 and up because the low bits of a generator modulo 2^32 repeat
    // after short periods. The size test inside the loop cuts the last word short, so the result
    // has exactly the requested length.
    for (const char* c = words[(state >> 16) % 15]; *c != '\0' && out.size() < size; ++c)
      out.push_back(static_cast<uint8_t>(*c));
  }
  return out;
}

// A 32-bit picture: transparent runs, flat shapes, gradients and a little dither.
Bytes ImageLike(int width, int height) {
  Bytes out;
  out.reserve(static_cast<size_t>(width * height * 4));
  uint32_t state = 99;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      // The top two bits give 0..3, so blue in the gradient varies between 128 and 131: just
      // enough to break up exact repeats.
      int dither = static_cast<int>(state >> 30);
      // A disc of radius 24 centred in each 64x64 tile. Within it x % 64 runs from 9 to 55, so
      // green goes from 49 to 95 across the shape.
      bool inside = std::hypot((x % 64) - 32, (y % 64) - 32) < 24;
      // At height 512, rows 257 to 511 are an opaque gradient, and the rows above hold discs on
      // transparent black.
      bool gradient = y > height / 2;
      uint8_t r = 0, g = 0, b = 0, a = 0;
      if (gradient) {
        r = static_cast<uint8_t>(x * 255 / width);
        g = static_cast<uint8_t>(y * 255 / height);
        b = static_cast<uint8_t>(128 + dither);
        a = 255;
      } else if (inside) {
        r = 200;
        g = static_cast<uint8_t>(40 + (x % 64));
        b = 90;
        a = 255;
      }
      out.insert(out.end(), {b, g, r, a});
    }
  }
  return out;
}

// Takes the top byte of each generator step, which leaves a compressor almost nothing to find: the
// worst case for size.
Bytes Noise(size_t size) {
  Bytes out(size);
  uint32_t state = 7;
  for (uint8_t& byte : out) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(state >> 24);
  }
  return out;
}

// One MiB of text, one MiB of picture (512 * 512 * 4) and 256 KiB of noise. main picks these out
// by index, so their order matters.
Corpus MixedCorpus() { return {TextLike(1 << 20), ImageLike(512, 512), Noise(1 << 18)}; }

// The generated asset folder of a build: next to the bench's own build folder, or named by
// KELVARO_ASSET_DIR.
Corpus AssetCorpus() {
  std::vector<fs::path> candidates;
  if (const char* dir = std::getenv("KELVARO_ASSET_DIR")) candidates.emplace_back(dir);
  std::error_code code;
  fs::path self = fs::read_symlink("/proc/self/exe", code);
  // Dropping the file name and then its folder turns <build>/bench/<program> into <build>. If the
  // link can't be read, this candidate is left out.
  if (!code) candidates.push_back(self.parent_path().parent_path() / "assets" / "zelvor");
  for (const fs::path& dir : candidates) {
    if (!fs::is_directory(dir, code)) continue;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, code))
      if (entry.is_regular_file()) files.push_back(entry.path());
    // Directory iteration has no specified order; sorting keeps the corpus the same from run to
    // run.
    std::sort(files.begin(), files.end());
    Corpus corpus;
    for (const fs::path& file : files) {
      std::ifstream in(file, std::ios::binary);
      corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A folder without regular files counts as missing, and the next candidate is tried.
    if (!corpus.empty()) return corpus;
  }
  return {};
}

size_t TotalSize(const Corpus& corpus) {
  size_t total = 0;
  for (const Bytes& file : corpus) total += file.size();
  return total;
}

// 0 = ours, otherwise the zlib level.
Bytes Compress(const Bytes& data, int zlibLevel) {
  if (zlibLevel == 0) return archive::CompressBlock(data.data(), data.size());
  // compressBound gives the largest size compress2 can need. The call then overwrites size with
  // the length really used, and the buffer is cut to it.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes out(size);
  compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), zlibLevel);
  out.resize(size);
  return out;
}

// The caller must size out to the original length beforehand, since that size is passed on as the
// room available.
bool Decompress(const Bytes& packed, Bytes& out, int zlibLevel) {
  if (zlibLevel == 0)
    return archive::DecompressBlock(packed.data(), packed.size(), out.data(), out.size());
  uLongf size = static_cast<uLongf>(out.size());
  return uncompress(out.data(), &size, packed.data(), static_cast<uLong>(packed.size())) == Z_OK;
}

const char* CodecName(int zlibLevel) {
  return zlibLevel == 0 ? "ours" : zlibLevel == 6 ? "zlib6" : "zlib9";
}

void RegisterCorpus(const std::string& name, const Corpus& corpus) {
  if (corpus.empty()) return;
  const double total = static_cast<double>(TotalSize(corpus));
  size_t zlib9Size = 0;
  // The reference for the of_zlib9 counter, worked out once outside any timing. A ratio below 1
  // means smaller than zlib at level 9.
  for (const Bytes& file : corpus) zlib9Size += Compress(file, 9).size();

  for (int level : {0, 6, 9}) {
    // The lambda holds its own copy of the corpus because it runs from RunSpecifiedBenchmarks,
    // after this function and its arguments are gone.
    benchmark::RegisterBenchmark(("compress/" + name + "/" + CodecName(level)).c_str(),
                                 [corpus, total, zlib9Size, level](benchmark::State& state) {
                                   size_t packedSize = 0;
                                   for (auto _ : state) {
                                     // Reset on each iteration, so the counters show the size of
                                     // one pass however many are run.
                                     packedSize = 0;
                                     for (const Bytes& file : corpus)
                                       packedSize += Compress(file, level).size();
                                   }
                                   state.counters["original"] = total;
                                   state.counters["compressed"] = static_cast<double>(packedSize);
                                   state.counters["of_zlib9"] = static_cast<double>(packedSize) /
                                                                static_cast<double>(zlib9Size);
                                   // Throughput counts original bytes, not packed ones, so the
                                   // codecs compare on equal terms.
                                   state.SetBytesProcessed(static_cast<int64_t>(
                                       static_cast<double>(state.iterations()) * total));
                                 })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
  }
  for (int level : {0, 6, 9}) {
    benchmark::RegisterBenchmark(("decompress/" + name + "/" + CodecName(level)).c_str(),
                                 [corpus, total, level](benchmark::State& state) {
                                   // Packing and allocating the outputs happen before the timed
                                   // loop, which then reuses the same buffers and measures
                                   // decompression alone.
                                   std::vector<Bytes> packed;
                                   std::vector<Bytes> outputs;
                                   for (const Bytes& file : corpus) {
                                     packed.push_back(Compress(file, level));
                                     outputs.emplace_back(file.size());
                                   }
                                   for (auto _ : state) {
                                     for (size_t i = 0; i < packed.size(); ++i) {
                                       if (!Decompress(packed[i], outputs[i], level))
                                         state.SkipWithError("decode failed");
                                       benchmark::DoNotOptimize(outputs[i].data());
                                     }
                                   }
                                   // Compared after timing, so that the check costs nothing in the
                                   // figures and output that differs from the original is reported
                                   // as an error.
                                   for (size_t i = 0; i < packed.size(); ++i)
                                     if (outputs[i] != corpus[i])
                                       state.SkipWithError("round trip differs");
                                   state.SetBytesProcessed(static_cast<int64_t>(
                                       static_cast<double>(state.iterations()) * total));
                                 })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
  }
}
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Corpus mixed = MixedCorpus();
  // All three kinds together first, then each alone, to show which kind of data a difference comes
  // from. Everything must be registered before RunSpecifiedBenchmarks.
  RegisterCorpus("mixed", mixed);
  RegisterCorpus("mixed-text", {mixed[0]});
  RegisterCorpus("mixed-image", {mixed[1]});
  RegisterCorpus("mixed-noise", {mixed[2]});
  // Without built assets the corpus is empty and RegisterCorpus adds no rows.
  RegisterCorpus("assets", AssetCorpus());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
