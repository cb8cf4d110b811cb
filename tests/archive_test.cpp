// The asset archive: key derivation, the decoder's codes, packing round trips, the path lookup
// through the platform's file layer, the open-file limits and broken archives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_codec.h"
#include "archive/archive_format.h"
#include "archive/archive_reader.h"
#include "archive/archive_writer.h"
#include "platform/platform.h"
#include "platform/system/files.h"
#include "tests/temp_folder.h"

namespace {
// A path as the game writes it in its messages: UTF-8, with forward slashes on every system.
std::string GamePath(const std::filesystem::path& path) {
  // In C++20 the u8string holds char8_t, which std::string does not take as it is; copying through
  // the iterators keeps the same UTF-8 bytes.
  std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The fixture hands this key to the platform and Pack derives its working key from it, so both
// sides agree. With seven letters it is shorter than the twelve key bytes and has to be repeated.
const char* const kKey = "kelvaro";

// Repetitive text that compresses well and is the same on every run. The last word is cut off
// where the size is reached: TextLike(10) is "bullet bul".
Bytes TextLike(size_t size) {
  static const char* const words[] = {"bullet ", "graze ", "spell ", "item ", "boss ", "focus\n"};
  Bytes out;
  // i is a generator that wraps at 32 bits. Its upper half picks the word, because the low bits of
  // such a generator repeat after a few steps. It runs 0, 12345, 3554416254, which picks words 0,
  // 0 and 2: "bullet bullet spell ".
  for (uint32_t i = 0; out.size() < size; i = i * 1103515245u + 12345u)
    for (const char* c = words[(i >> 16) % 6]; *c != '\0' && out.size() < size; ++c)
      out.push_back(static_cast<uint8_t>(*c));
  return out;
}

// Bytes with too little repetition to compress, so the packer stores them as they are. The same
// size and seed give the same bytes, which lets a test call Noise(300, 2) a second time for its
// expected data.
Bytes Noise(size_t size, uint32_t seed) {
  Bytes out(size);
  for (uint8_t& b : out) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  return out;
}

// The stream is a temporary, so the file is closed when the statement ends and can be opened right
// after. Binary mode keeps Windows from turning the "\n" in TextLike's words into two bytes. A
// file already there is replaced, which the picture tests below rely on.
void WriteFile(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Reads a whole asset through the file layer in uneven pieces; false if it cannot be opened.
// The archive of `files` ("folder/name" and its bytes) packed as the archive tool packs a folder
// holding them, without the folder: Shift-JIS names are bytes that Windows's file names, which
// are UTF-16, cannot carry.
void PackInMemory(const std::vector<std::pair<std::string, Bytes>>& files, const fs::path& archive,
                  archive::WorkingKey key) {
  archive::SourceEntry root;
  root.folder = true;
  for (const auto& [path, bytes] : files) {
    archive::SourceEntry* folder = &root;
    size_t start = 0;
    // Each slash ends a folder name. For "sub/deeper/last.tga" the loop takes "sub", then
    // "deeper", and leaves start at 11, where the file's own name begins; a path without a slash
    // skips the loop and lands in the root.
    for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1) {
      std::string name = path.substr(start, slash - start);
      auto it = std::find_if(folder->children.begin(), folder->children.end(),
                             [&](const archive::SourceEntry& e) { return e.name == name; });
      // Adding a child may move the vector's storage, so the iterator is taken anew. The folder
      // that owns the vector stays where it is, and the next file starts again from the root, so
      // no pointer is used after a move.
      if (it == folder->children.end()) {
        folder->children.push_back({name, true, {}, {}});
        it = std::prev(folder->children.end());
      }
      folder = &*it;
    }
    folder->children.push_back({path.substr(start), false, bytes, {}});
  }
  // The lambda calls itself, so it needs a named std::function that it captures by reference.
  // Strings compare as unsigned bytes, which puts Shift-JIS lead bytes such as 0x83 after the
  // ASCII letters.
  std::function<void(archive::SourceEntry&)> sort = [&](archive::SourceEntry& folder) {
    std::sort(folder.children.begin(), folder.children.end(),
              [](const archive::SourceEntry& a, const archive::SourceEntry& b) {
                return a.name < b.name;
              });
    for (archive::SourceEntry& child : folder.children) sort(child);
  };
  sort(root);
  Bytes packed;
  std::string error;
  // An ASSERT leaves only the function it stands in. After a failure here no archive is written,
  // but the calling test runs on without one.
  ASSERT_TRUE(archive::BuildArchive(root, key, {}, packed, error)) << error;
  WriteFile(archive, packed);
}

// False comes only from a failed open. An empty asset gives true and no bytes, and a read of 0
// merely ends the loop, so the broken-archive tests need OpenAssetFile itself to find the damage.
bool ReadAsset(const std::string& path, Bytes& bytes) {
  bytes.clear();
  int file = OpenAssetFile(path.c_str());
  if (file == -1) return false;
  // An odd size makes the pieces start and stop away from any round position in the data: 50000
  // bytes are 64 full pieces and one of 272.
  uint8_t piece[777];
  while (size_t got = ReadAssetFile(file, piece, sizeof piece))
    bytes.insert(bytes.end(), piece, piece + got);
  CloseAssetFile(file);
  return true;
}

// A fresh working folder with the game's archive settings; the previous folder comes back after.
class ArchiveTest : public ::testing::Test {
 protected:
  // The folder comes first, since the tests name their archives relative to it. The settings
  // belong to the platform and outlive the fixture object, so they are made anew here even if the
  // test before switched lookup off.
  void SetUp() override {
    work_.emplace();
    folder_ = work_->path;
    EnableArchiveLookup(1);
    SetArchiveExtension("dat");
    SetArchiveKey(kKey);
  }
  // Leaves lookup off, so that a later test outside this fixture reads its paths from disk.
  void TearDown() override {
    EnableArchiveLookup(0);
    work_.reset();
  }

  // Packs the folder `source` (relative) into `archive` exactly as the archive tool does.
  void Pack(const std::string& source, const std::string& archive,
            archive::WorkingKey key = archive::DeriveWorkingKey(kKey)) {
    std::string error;
    ASSERT_TRUE(archive::PackDirectory(source, archive, key, {}, error)) << error;
  }

  // Optional, so that the folder is made in SetUp and given up in TearDown instead of living as
  // long as the fixture object.
  std::optional<TempWorkFolder> work_;
  fs::path folder_;
};

// --- Key ------------------------------------------------------------------------------------

TEST(ArchiveKey, ShortKeysRepeatToTwelveBytesAndLongOnesAreCut) {
  struct Case {
    const char* key;
    const char* repeated;
  };
  // "kelvaro" is followed by its own first five letters, 7 + 5 = 12, and "abcde" fits twice with
  // two letters over.
  for (const Case& c : {Case{"abcde", "abcdeabcdeab"}, Case{"kelvaro", "kelvarokelva"},
                        Case{"abcdefghijklmnop", "abcdefghijkl"}}) {
    auto raw = archive::RepeatKey(c.key);
    EXPECT_EQ(std::string(raw.begin(), raw.end()), c.repeated) << c.key;
  }
  // Letters from the thirteenth on have no effect, so these two give one working key. The pair
  // after it differs in just one of its twelve repeated bytes, the seventh, and must still give
  // two.
  EXPECT_EQ(archive::DeriveWorkingKey("abcdefghijklmnop"),
            archive::DeriveWorkingKey("abcdefghijkl"));
  EXPECT_NE(archive::DeriveWorkingKey("kelvaro"), archive::DeriveWorkingKey("kelvarp"));
  // With no key string the filler is used, which is not the fallback key.
  EXPECT_NE(archive::DeriveWorkingKey(""), archive::FallbackWorkingKey());
}

TEST(ArchiveKey, DescramblingDependsOnlyOnTheAbsoluteOffset) {
  const archive::WorkingKey key = archive::DeriveWorkingKey(kKey);
  Bytes zeros(100, 0);
  // Descrambling is an XOR, so zero bytes come out as the key itself. Offset 13 begins at key[13 %
  // 12], which is key[1].
  archive::Descramble(zeros.data(), zeros.size(), 13, key);
  EXPECT_EQ(zeros[0], key[1]);
  // Offset 23 begins on the key's last byte and wraps at once. The counts 11, 12 and 13 stop just
  // short of, at and just past one whole key, and a count of 0 must do nothing.
  for (size_t offset : {0u, 5u, 12u, 13u, 23u}) {
    for (size_t count : {0u, 1u, 11u, 12u, 13u, 40u}) {
      Bytes data = Noise(count, static_cast<uint32_t>(offset * 100 + count));
      Bytes expected = data;
      // Worked out one byte at a time from the rule, so that the expectation shares no shortcut
      // with Descramble.
      for (size_t j = 0; j < count; ++j) expected[j] ^= key[(offset + j) % 12];
      archive::Descramble(data.data(), data.size(), offset, key);
      EXPECT_EQ(data, expected) << "offset " << offset << " count " << count;
    }
  }
}

// --- Decoder ----------------------------------------------------------------------------------

// Made at its whole size and filled (GCC 12 warns wrongly of inserts at a vector's end).
Bytes Concat(const Bytes& a, const Bytes& b) {
  Bytes joined(a.size() + b.size());
  std::copy(a.begin(), a.end(), joined.begin());
  std::copy(b.begin(), b.end(), joined.begin() + static_cast<std::ptrdiff_t>(a.size()));
  return joined;
}

// The header holds the decompressed size at 0, the size of the whole block, header included, at 4
// and the escape byte at 8; the codes follow. The decompressed size is the caller's choice, so
// that a test can make it disagree with the codes.
Bytes Block(uint8_t escape, const Bytes& codes, uint32_t decompressedSize) {
  Bytes header(archive::kBlockHeaderSize);
  archive::Write32(header.data(), decompressedSize);
  archive::Write32(header.data() + 4, static_cast<uint32_t>(header.size() + codes.size()));
  header[8] = escape;
  return Concat(header, codes);
}

// Literal bytes that never equal the escape byte 0xFF.
Bytes Literals(size_t count) {
  Bytes out(count);
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(i % 251);
  return out;
}

TEST(ArchiveDecoder, DecodesEveryKindOfCode) {
  // At position 300 a distance of 300 reads the values 0 to 3 at the very start. If the high
  // distance byte were lost, the copy would go back 44, to position 256, and begin with 5.
  const Bytes lit300 = Literals(300);
  // Two distance bytes reach back 65535 + 1 = 65536 at most, so 70000 needs the third. Without it
  // the copy would go back 0x116F + 1 = 4464, to position 65536, and begin with 25 instead of 0.
  const Bytes lit70000 = Literals(70000);
  struct Case {
    const char* name;
    uint8_t escape;
    Bytes codes;
    Bytes expected;
  };
  // After the escape byte E, a second E is a literal E. Any other byte is m, written one higher
  // when m is E or more so that it cannot be mistaken for that literal. m >> 3 is the length less
  // 4, bit 2 announces a byte with higher length bits, and the low two bits are the number of
  // distance bytes less 1. The distance is stored less 1, low byte first. Where it is shorter than
  // the length, the copy reads bytes it has just written, so the result must be that of copying
  // forwards byte by byte.
  const Case cases[] = {
      {"escaped escape byte", 0x10, {'A', 0x10, 0x10, 'B'}, {'A', 0x10, 'B'}},
      // m = 0x20: length (4) + 4 = 8, one distance byte.
      {"code byte E + 1 stands for m = E",
       0x20,
       {'A', 'B', 'C', 'D', 0x20, 0x21, 3},
       {'A', 'B', 'C', 'D', 'A', 'B', 'C', 'D', 'A', 'B', 'C', 'D'}},
      // m = 48: length 6 + 4 = 10 from distance 1.
      {"distance 1 repeats the last byte", 0x00, {'Q', 0x00, 49, 0}, Bytes(11, 'Q')},
      // m = 1: length 4, two distance bytes (299 + 1 = 300).
      {"two-byte distance", 0xFF, Concat(lit300, {0xFF, 1, 0x2B, 0x01}),
       Concat(lit300, {lit300[0], lit300[1], lit300[2], lit300[3]})},
      // m = 2: length 4, three distance bytes (69999 + 1 = 70000).
      {"three-byte distance", 0xFF, Concat(lit70000, {0xFF, 2, 0x6F, 0x11, 0x01}),
       Concat(lit70000, {lit70000[0], lit70000[1], lit70000[2], lit70000[3]})},
      // m = 28: (3 + (2 << 5)) + 4 = 71 bytes from distance 1.
      {"extra length byte", 0x80, {'Z', 0x80, 28, 2, 0}, Bytes(72, 'Z')},
      // m = 44: (5 + (0 << 5)) + 4 = 9; a packer writes this without the extra byte.
      {"extra length byte of zero", 0x80, {'Y', 0x80, 44, 0, 0}, Bytes(10, 'Y')},
  };
  for (const Case& c : cases) {
    Bytes block = Block(c.escape, c.codes, static_cast<uint32_t>(c.expected.size()));
    Bytes out(c.expected.size());
    ASSERT_TRUE(archive::DecompressBlock(block.data(), block.size(), out.data(), out.size()))
        << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(ArchiveDecoder, RejectsBrokenCodeStreams) {
  struct Case {
    const char* name;
    Bytes codes;
    uint32_t declaredSize;
  };
  // With escape 0xEE, m = 0 is a copy of 4 with one distance byte. The first case goes back 1 + 1
  // = 2 with only one byte written; the third would make 1 + 4 = 5 bytes where 4 are declared. For
  // the escape byte at the end, 'A' already fills the declared size of 1: the decoder has to
  // refuse leftover codes, not stop when the output is full. m = 4 asks for an extra length byte
  // that is not there.
  const Case cases[] = {
      {"copy from before the output's start", {'A', 0xEE, 0, 1}, 5},
      {"code stream writes past the declared size", {'A', 'B', 'C'}, 2},
      {"copy writes past the declared size", {'A', 0xEE, 0, 0}, 4},
      {"code stream ends early", {'A', 'B'}, 3},
      {"distance size 3", {'A', 'B', 'C', 'D', 0xEE, 3, 0, 0, 0, 0}, 8},
      {"escape byte at the end", {'A', 0xEE}, 1},
      {"distance cut off", {'A', 'B', 'C', 'D', 0xEE, 1, 0}, 8},
      {"extra length byte cut off", {'A', 0xEE, 4}, 9},
  };
  for (const Case& c : cases) {
    Bytes block = Block(0xEE, c.codes, c.declaredSize);
    Bytes out(c.declaredSize);
    EXPECT_FALSE(archive::DecompressBlock(block.data(), block.size(), out.data(), out.size()))
        << c.name;
  }
  // A block size that claims more bytes than there are.
  Bytes block = Block(0xEE, {'A'}, 1);
  // The code and the decompressed size are right here. Only the block's own size is changed, so
  // the refusal has to come from comparing it with the byte count passed in.
  archive::Write32(block.data() + 4, 100);
  uint8_t out = 0;
  EXPECT_FALSE(archive::DecompressBlock(block.data(), block.size(), &out, 1));
}

TEST(ArchiveCodec, CompressedBlocksDecodeToTheirInput) {
  Bytes runs(5000, 7);
  // Each 97th byte gets the low byte of its index: 0, 97, 194, then 291 - 256 = 35. That leaves
  // runs of 96 sevens, long copies broken by single strays.
  for (size_t i = 0; i < runs.size(); i += 97) runs[i] = static_cast<uint8_t>(i);
  // Bytes{1, 2, 3} is shorter than the shortest copy, 4, so it can only become literals. Bytes(1,
  // 0) is one zero byte, not the two bytes 1 and 0.
  for (const Bytes& data : {TextLike(20000), runs, Noise(3000, 1), Bytes{1, 2, 3}, Bytes(1, 0)}) {
    Bytes block = archive::CompressBlock(data.data(), data.size());
    Bytes out(data.size());
    ASSERT_TRUE(archive::DecompressBlock(block.data(), block.size(), out.data(), out.size()));
    EXPECT_EQ(out, data);
  }
  Bytes text = TextLike(20000);
  // A compressor that wrote nothing but literals would pass the round trips above. Staying below
  // 6666 bytes for 20000 shows that it finds copies.
  EXPECT_LT(archive::CompressBlock(text.data(), text.size()).size(), text.size() / 3);
}

// --- Packing and reading back -----------------------------------------------------------------

TEST_F(ArchiveTest, PackedTreeReadsBackByteExact) {
  // "テスト" and "表", whose second byte is "\\", in Shift-JIS.
  const std::string katakana = "\x83\x65\x83\x58\x83\x67.txt";
  const std::string table = "\x95\x5C.bin";
  // The list covers compressed and stored data, nested folders, and empty files both at the top
  // and inside a folder, where there are no bytes to read but the open must still succeed.
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"bullet.tga", TextLike(50000)},
      {"noise.wav", Noise(4000, 9)},
      {"empty.wav", {}},
      {"sub/deeper/last.tga", TextLike(3000)},
      {"sub/empty.tga", {}},
      {katakana, TextLike(700)},
      {table, Noise(50, 3)},
  };
  PackInMemory(files, folder_ / "zelvor.dat", archive::DeriveWorkingKey(kKey));

  for (const auto& [name, bytes] : files) {
    // The names keep their forward slashes, so "zelvor\\sub/deeper/last.tga" mixes both
    // separators. The 0x5C in the last name has to be read as half of a character, not as a
    // separator.
    std::string path = "zelvor\\" + name;
    Bytes read;
    ASSERT_TRUE(ReadAsset(path, read)) << name;
    EXPECT_EQ(read, bytes) << name;
  }

  // Both kinds of entry were written.
  archive::ArchiveReader reader;
  ASSERT_TRUE(reader.Open(std::fopen("zelvor.dat", "rb"), archive::DeriveWorkingKey(kKey)));
  int compressed = 0, stored = 0;
  EXPECT_TRUE(reader.Walk([&](const std::vector<std::string>&, const archive::EntryInfo& entry) {
    // The conditional yields the counter itself, so the matching one goes up. Empty files are left
    // out because they exercise neither way of reading data back.
    if (!entry.folder && entry.size > 0) ++(entry.compressed() ? compressed : stored);
  }));
  EXPECT_GT(compressed, 0);
  EXPECT_GT(stored, 0);
}

// The build packs the assets on every machine: the same files must give the same archive,
// whatever order the file system lists them in.
TEST_F(ArchiveTest, SourceFoldersAreReadInNameOrder) {
  // The files are created in this jumbled order, and "sub" receives its three in the order z, y,
  // x, so a listing in order of creation would fail the checks.
  const std::vector<std::string> names = {"d.tga", "b.wav",     "sub/z.tga", "e.tga",
                                          "a.tga", "sub/y.wav", "c.wav",     "sub/x.tga"};
  for (const std::string& name : names) WriteFile(folder_ / "source" / name, TextLike(10));
  archive::SourceEntry root;
  std::string error;
  ASSERT_TRUE(archive::ReadSourceTree("source", root, error)) << error;
  auto namesOf = [](const archive::SourceEntry& folder) {
    std::vector<std::string> out;
    for (const archive::SourceEntry& child : folder.children) out.push_back(child.name);
    return out;
  };
  // Plain name order is enough to put "sub" last, since "s" follows "e".
  EXPECT_EQ(namesOf(root),
            (std::vector<std::string>{"a.tga", "b.wav", "c.wav", "d.tga", "e.tga", "sub"}));
  // Ends the test before children[5] is read from a shorter list.
  ASSERT_EQ(root.children.size(), 6u);
  EXPECT_EQ(namesOf(root.children[5]), (std::vector<std::string>{"x.tga", "y.wav", "z.tga"}));
}

TEST_F(ArchiveTest, SeekTellAndEndOnStoredAndCompressedEntries) {
  const Bytes text = TextLike(10000);
  const Bytes noise = Noise(10000, 5);
  WriteFile(folder_ / "source" / "text.bin", text);
  WriteFile(folder_ / "source" / "noise.bin", noise);
  Pack("source", "zelvor.dat");

  // The text is packed compressed and the noise stored, so the same steps check both ways of
  // serving a read.
  for (const auto& [path, bytes] :
       {std::pair{"zelvor/text.bin", text}, std::pair{"zelvor/noise.bin", noise}}) {
    int file = OpenAssetFile(path);
    ASSERT_NE(file, -1) << path;
    EXPECT_EQ(AssetFileSize(file), 10000);
    uint8_t piece[16];
    SeekAssetFile(file, 4321, SeekFrom::Start);
    EXPECT_EQ(TellAssetFile(file), 4321);
    ASSERT_EQ(ReadAssetFile(file, piece, sizeof piece), sizeof piece);
    EXPECT_EQ(0, std::memcmp(piece, bytes.data() + 4321, sizeof piece)) << path;
    SeekAssetFile(file, -37, SeekFrom::Current);
    // The read before has moved the position on to 4337, and the step back counts from there:
    // 4300.
    EXPECT_EQ(TellAssetFile(file), 4321 + 16 - 37);
    SeekAssetFile(file, -5, SeekFrom::End);
    // Five before the end is position 9995, so a request for sixteen bytes gets the five that are
    // left.
    EXPECT_EQ(ReadAssetFile(file, piece, sizeof piece), 5u);
    EXPECT_EQ(0, std::memcmp(piece, bytes.data() + 9995, 5));
    // A short read does not yet count as the end; only the next one, which gets nothing, does.
    // This differs from feof in C, which is already set by the short read.
    EXPECT_FALSE(AssetFileAtEnd(file));
    EXPECT_EQ(ReadAssetFile(file, piece, sizeof piece), 0u);
    EXPECT_TRUE(AssetFileAtEnd(file));
    SeekAssetFile(file, 99999, SeekFrom::Start);  // clamped to the size
    EXPECT_EQ(TellAssetFile(file), 10000);
    // Standing at position 10000 is not enough to be at the end: the seek has cleared the state,
    // and no read has come back empty since.
    EXPECT_FALSE(AssetFileAtEnd(file));
    SeekAssetFile(file, -99999, SeekFrom::Current);
    EXPECT_EQ(TellAssetFile(file), 0);
    CloseAssetFile(file);
  }
}

// A version-0 archive, made by hand: 40-byte entries, data always stored.
Bytes VersionZeroArchive(const archive::WorkingKey& key) {
  const std::string data = "HELLO";
  // A name record is a length, a checksum and the upper-case name filled up with zeros. The length
  // is 2 for eight name bytes, as it counts groups of four.
  Bytes names = {2, 0, 0, 0, 'A', '.', 'T', 'X', 'T', 0, 0, 0};
  // 65 + 46 + 84 + 88 + 84 = 367, the sum of the upper-case letters. The test asks for "a.txt", so
  // the lookup has to raise the case before it compares.
  uint16_t sum = 'A' + '.' + 'T' + 'X' + 'T';
  archive::Write16(names.data() + 2, sum);
  Bytes entry(archive::kShortEntrySize, 0);
  // The size at 36 is the last field of this entry. The longer entries used further down keep
  // their compressed size at 40, for which there is no room here.
  archive::Write32(entry.data() + 36, static_cast<uint32_t>(data.size()));  // name 0, data 0
  // The root's record: no parent at 4 and one entry at 8. The position of its first entry, at 12,
  // stays 0 because the file table begins with it.
  Bytes directory(archive::kDirectoryRecordSize, 0);
  archive::Write32(directory.data() + 4, archive::kNoParent);
  archive::Write32(directory.data() + 8, 1);
  Bytes table = Concat(Concat(names, entry), directory);

  // The version at byte 2 stays 0. The positions at 8 and 12 count from the start of the file, but
  // those at 16 and 20 count from the start of the table: 12 for the entries, after the names, and
  // 12 + 40 = 52 for the directory.
  Bytes out(archive::kHeaderSize, 0);
  out[0] = 'D';
  out[1] = 'X';
  archive::Write32(out.data() + 4, static_cast<uint32_t>(table.size()));
  archive::Write32(out.data() + 8, static_cast<uint32_t>(archive::kHeaderSize));
  archive::Write32(out.data() + 12, static_cast<uint32_t>(archive::kHeaderSize + data.size()));
  archive::Write32(out.data() + 16, static_cast<uint32_t>(names.size()));
  archive::Write32(out.data() + 20, static_cast<uint32_t>(names.size() + entry.size()));
  out = Concat(Concat(out, Bytes(data.begin(), data.end())), table);
  // An XOR undoes itself, so Descramble also scrambles. The offset is 0 because the whole file
  // goes through in one piece.
  archive::Descramble(out.data(), out.size(), 0, key);
  return out;
}

TEST_F(ArchiveTest, ReadsVersionZeroArchivesWithTheKeyOrWithout) {
  WriteFile(folder_ / "keyed.dat", VersionZeroArchive(archive::DeriveWorkingKey(kKey)));
  WriteFile(folder_ / "plain.dat", VersionZeroArchive(archive::FallbackWorkingKey()));
  WriteFile(folder_ / "other.dat", VersionZeroArchive(archive::DeriveWorkingKey("other")));
  Bytes read;
  // Both open while the fixture's key is set, so the reader has to accept the fallback key as well
  // as the one it was given.
  for (const char* path : {"keyed/a.txt", "plain/a.txt"}) {
    ASSERT_TRUE(ReadAsset(path, read)) << path;
    EXPECT_EQ(std::string(read.begin(), read.end()), "HELLO") << path;
  }
  // Scrambled with a key that is not ours: no archive, and no plain file either.
  EXPECT_FALSE(ReadAsset("other/a.txt", read));
}

// --- Path lookup ---------------------------------------------------------------------------------

TEST_F(ArchiveTest, LookupIgnoresCaseAndSeparatorsButNotInDoubleByteNames) {
  // Shift-JIS "ャ": its second byte is "a" and must not be upper-cased.
  PackInMemory({{"bullet.tga", TextLike(100)}, {"\x83\x61.tga", Noise(10, 1)}},
               folder_ / "zelvor.dat", archive::DeriveWorkingKey(kKey));
  struct Case {
    const char* path;
    bool found;
  };
  // The folder ZELVOR_missing does not exist, so ".." has to be worked out on the text of the
  // path. 0x83 0x41 is another character than 0x83 0x61, although their second bytes are "A" and
  // "a": raising case byte by byte would wrongly find it. A name without its extension and an
  // empty name match nothing.
  for (const Case& c :
       {Case{"zelvor\\Bullet.tga", true}, Case{"zelvor/bullet.TGA", true},
        Case{"ZELVOR_missing/../zelvor/./BULLET.tga", true}, Case{"zelvor\\\x83\x61.tga", true},
        Case{"zelvor\\\x83\x61.TGA", true}, Case{"zelvor\\\x83\x41.tga", false},
        Case{"zelvor\\bullet", false}, Case{"zelvor\\", false}}) {
    Bytes read;
    EXPECT_EQ(ReadAsset(c.path, read), c.found) << c.path;
  }
  // The archive is opened by the path's own spelling, as the file system has it.
  Bytes read;
#ifdef _WIN32
  // Windows's file system finds a file whatever the case of its name.
  EXPECT_TRUE(ReadAsset("ZELVOR\\bullet.tga", read));
#else
  // Case is ignored only inside the archive: where file names are case-sensitive there is no
  // ZELVOR.dat.
  EXPECT_FALSE(ReadAsset("ZELVOR\\bullet.tga", read));
#endif
  // An absolute path has many folders before the archive's name, and the search must get past them
  // to zelvor.dat.
  EXPECT_TRUE(ReadAsset(GamePath(folder_ / "zelvor" / "bullet.tga"), read));
}

TEST_F(ArchiveTest, PrefixSearchTakesTheShortestPrefixAndNeverFallsBackToPlainFiles) {
  WriteFile(folder_ / "outer" / "zelvor" / "a.tga", Bytes{'O'});
  WriteFile(folder_ / "inner" / "a.tga", Bytes{'I'});
  WriteFile(folder_ / "inner" / "only_inner.tga", Bytes{'I'});
  Pack("outer", "data.dat");
  fs::create_directories(folder_ / "data");
  Pack("inner", "data/zelvor.dat");
  // Plain files that the archives hide.
  WriteFile(folder_ / "data" / "zelvor" / "a.tga", Bytes{'P'});
  WriteFile(folder_ / "data" / "zelvor" / "only_inner.tga", Bytes{'P'});
  // This path has no folder part that could name an archive, so it is read from disk even with
  // lookup on.
  WriteFile(folder_ / "title.wav", Bytes{'T'});

  // data.dat is found first: an entry missing from it fails the open, found by the search and
  // again through the remembered archive.
  Bytes read;
  // The file exists in the inner archive and on disk, yet the open fails: "data" is the shorter
  // prefix, and data.dat has no such entry.
  EXPECT_FALSE(ReadAsset("data\\zelvor\\only_inner.tga", read));
  ASSERT_TRUE(ReadAsset("data\\zelvor\\a.tga", read));
  EXPECT_EQ(read, Bytes{'O'});
  EXPECT_FALSE(ReadAsset("data/zelvor/only_inner.tga", read));
  ASSERT_TRUE(ReadAsset("title.wav", read));
  EXPECT_EQ(read, Bytes{'T'});
  EXPECT_FALSE(ReadAsset("missing.wav", read));
}

TEST_F(ArchiveTest, WithLookupOffPathsAreReadFromDisk) {
  WriteFile(folder_ / "source" / "a.tga", Bytes{'A'});
  Pack("source", "zelvor.dat");
  WriteFile(folder_ / "zelvor" / "a.tga", Bytes{'P'});
  // The same path now exists packed, as A, and on disk, as P; switching lookup off is all that
  // decides between them.
  EnableArchiveLookup(0);
  Bytes read;
  ASSERT_TRUE(ReadAsset("zelvor\\a.tga", read));
  EXPECT_EQ(read, Bytes{'P'});
}

// --- Limits ----------------------------------------------------------------------------------

TEST_F(ArchiveTest, AtMostFiveHundredTwelveFilesAreOpenAtOnce) {
  WriteFile(folder_ / "source" / "a.tga", TextLike(1000));
  Pack("source", "zelvor.dat");
  std::vector<int> files;
  // The handles are kept open on purpose, so that each takes up a place. All of them belong to one
  // entry of one archive, which shows that the limit counts opens, not different files.
  for (int i = 0; i < kMaxOpenFiles; ++i) {
    files.push_back(OpenAssetFile("zelvor\\a.tga"));
    ASSERT_NE(files.back(), -1) << i;
  }
  EXPECT_EQ(OpenAssetFile("zelvor\\a.tga"), -1);
  // Giving back a single place must be enough for the next open to succeed.
  CloseAssetFile(files.back());
  files.back() = OpenAssetFile("zelvor\\a.tga");
  EXPECT_NE(files.back(), -1);
  // The places are shared by the whole process, so handles left open here would be missing in
  // later tests.
  for (int file : files) CloseAssetFile(file);
}

TEST_F(ArchiveTest, IdleArchivesGiveWayWhenAllPlacesAreTaken) {
  WriteFile(folder_ / "source" / "a.tga", Bytes{'A'});
  Pack("source", "proto.dat");
  constexpr int kArchiveCount = 600;
  auto name = [](int i) { return std::string("a").append(std::to_string(i)); };
  // Copies of one packed file are enough, as an archive is known by its name and not by its
  // contents.
  for (int i = 0; i < kArchiveCount; ++i)
    fs::copy_file(folder_ / "proto.dat", folder_ / (name(i) + ".dat"));
  Bytes read;
  // ReadAsset closes its file before the next archive is opened, so the earlier archives are idle
  // and may be dropped. If they were kept, some later open would fail, and i tells which.
  for (int i = 0; i < kArchiveCount; ++i) ASSERT_TRUE(ReadAsset(name(i) + "/a.tga", read)) << i;
  EXPECT_EQ(read, Bytes{'A'});
}

// --- Broken archives ---------------------------------------------------------------------------

// A plain (unscrambled) archive with a folder A holding the compressed F.BIN, and a stored S.BIN.
struct Layout {
  // table is a position in the file, while files and directories count from the start of the
  // table, just as the header stores them.
  Bytes bytes;
  size_t table = 0, files = 0, directories = 0;
  // File-table entries in order: A, S.BIN, F.BIN; directory records: root, A.
  size_t Entry(int index) const {
    return table + files + static_cast<size_t>(index) * archive::kLongEntrySize;
  }
  size_t Directory(int index) const {
    return table + directories + static_cast<size_t>(index) * 16;
  }
  // Where a file entry's data starts in the archive.
  size_t Data(int index) const {
    // The header gives the start of the data area at 8, and the entry its own offset from there at
    // 32. In a folder's entry the field at 32 points to a directory record instead, so this holds
    // for files only.
    return archive::Read32(bytes.data() + 8) + archive::Read32(bytes.data() + Entry(index) + 32);
  }
};

Layout SmallArchive() {
  archive::SourceEntry root;
  root.folder = true;
  archive::SourceEntry folder{"A", true, {}, {}};
  // Only A's own entry stands with the root's; its contents follow after them, which makes F.BIN
  // the third entry. The text gets compressed and the noise stored, so damage to both kinds can be
  // tried.
  folder.children.push_back({"F.BIN", false, TextLike(2000), {}});
  root.children.push_back(folder);
  root.children.push_back({"S.BIN", false, Noise(300, 2), {}});
  Layout layout;
  std::string error;
  // An ASSERT cannot be used in a function that returns a value, so this check reports a failure
  // and goes on.
  EXPECT_TRUE(archive::BuildArchive(root, archive::FallbackWorkingKey(), {}, layout.bytes, error));
  layout.table = archive::Read32(layout.bytes.data() + 12);
  layout.files = archive::Read32(layout.bytes.data() + 16);
  layout.directories = archive::Read32(layout.bytes.data() + 20);
  return layout;
}

void Put(Layout& layout, size_t at, uint32_t value) {
  archive::Write32(layout.bytes.data() + at, value);
}

TEST_F(ArchiveTest, BrokenArchivesFailCleanlyAndSayWhy) {
  using Damage = void (*)(Layout&);
  struct Case {
    const char* name;
    // The lambdas below capture nothing, which is what lets them turn into plain function
    // pointers.
    Damage damage;
    const char* path;    // inside the archive
    const char* reason;  // a part of the platform's error, after the archive's name
  };
  // The fields hit are, in the header, the version at 2, table size at 4, data start at 8, table
  // start at 12 and directories at 20; in an entry, the name at 0, checksum at 12, data or folder
  // record at 32, size at 36 and compressed size at 40; in a directory record, the count at 8 and
  // first entry at 12. When A's record is set to 0, A leads back to the root, which holds A and
  // S.BIN but no F.BIN: hence "not in the archive", not "damaged".
  const Case cases[] = {
      {"truncated header", [](Layout& l) { l.bytes.resize(20); }, "s.bin", ": too short"},
      {"truncated table", [](Layout& l) { l.bytes.resize(l.bytes.size() - 10); }, "s.bin",
       ": truncated"},
      {"wrong magic", [](Layout& l) { l.bytes[0] = 'Q'; }, "s.bin", ": not an asset archive"},
      {"version 4", [](Layout& l) { l.bytes[2] = 4; }, "s.bin", ": an archive of a newer format"},
      {"table offset past the end",
       [](Layout& l) { Put(l, 12, static_cast<uint32_t>(l.bytes.size())); }, "s.bin",
       ": truncated"},
      {"table size past the end", [](Layout& l) { Put(l, 4, 0x7FFFFFFF); }, "s.bin", ": truncated"},
      {"data area past the end", [](Layout& l) { Put(l, 8, 0xFFFFFF00); }, "s.bin", ": truncated"},
      {"no room for the root record",
       [](Layout& l) { Put(l, 20, archive::Read32(l.bytes.data() + 4) - 8); }, "s.bin",
       ": damaged"},
      {"name record past its table",
       [](Layout& l) { Put(l, l.Entry(1), static_cast<uint32_t>(l.files - 6)); }, "s.bin",
       ", entry s.bin: not in the archive"},
      {"name length past its table",
       [](Layout& l) {
         // The entry's first field leads to its name record, whose first two bytes are the length.
         archive::Write16(l.bytes.data() + l.table + archive::Read32(l.bytes.data() + l.Entry(1)),
                          0xFFFF);
       },
       "s.bin", ", entry s.bin: not in the archive"},
      {"count overruns the table", [](Layout& l) { Put(l, l.Directory(1) + 8, 1000); }, "a\\f.bin",
       ", entry a\\f.bin: damaged"},
      {"first entry past the table", [](Layout& l) { Put(l, l.Directory(1) + 12, 0xFFFFFFF0); },
       "a\\f.bin", ", entry a\\f.bin: damaged"},
      {"folder record past the table", [](Layout& l) { Put(l, l.Entry(0) + 32, 0x7FFFFFF0); },
       "a\\f.bin", ", entry a\\f.bin: damaged"},
      {"folder loops to the root", [](Layout& l) { Put(l, l.Entry(0) + 32, 0); }, "a\\f.bin",
       ", entry a\\f.bin: not in the archive"},
      {"stored data past the end", [](Layout& l) { Put(l, l.Entry(1) + 36, 0x7FFFFFFF); }, "s.bin",
       ", entry s.bin: truncated"},
      {"compressed data past the end", [](Layout& l) { Put(l, l.Entry(2) + 40, 0x7FFFFFFF); },
       "a\\f.bin", ", entry a\\f.bin: truncated"},
      {"compressed block shorter than its header", [](Layout& l) { Put(l, l.Entry(2) + 40, 5); },
       "a\\f.bin", ", entry a\\f.bin: damaged"},
      {"declared size beyond any expansion", [](Layout& l) { Put(l, l.Entry(2) + 36, 0xFFFFFFF0); },
       "a\\f.bin", ", entry a\\f.bin: damaged"},
      {"entry larger than its block makes", [](Layout& l) { Put(l, l.Entry(2) + 36, 2001); },
       "a\\f.bin", ", entry a\\f.bin: damaged"},
      {"entry smaller than its block makes", [](Layout& l) { Put(l, l.Entry(2) + 36, 1999); },
       "a\\f.bin", ", entry a\\f.bin: damaged"},
      // The packer stores a checksum of every file's data: damage the sizes cannot show is found.
      {"a flipped bit in stored data", [](Layout& l) { l.bytes[l.Data(1) + 100] ^= 0x04; }, "s.bin",
       ", entry s.bin: damaged: its data does not match its checksum"},
      {"a flipped bit in compressed data",
       [](Layout& l) {
         // The flip hits the last byte but one of the compressed block. It may break the codes or
         // just change the output, so the expected text stops at "damaged", which fits either
         // outcome.
         l.bytes[l.Data(2) + archive::Read32(l.bytes.data() + l.Entry(2) + 40) - 2] ^= 0x40;
       },
       "a\\f.bin", ", entry a\\f.bin: damaged"},
      {"a checksum that does not match", [](Layout& l) { l.bytes[l.Entry(1) + 12] ^= 0x01; },
       "s.bin", ", entry s.bin: damaged: its data does not match its checksum"},
  };
  // The undamaged archive reads.
  Layout intact = SmallArchive();
  // Shows that the archive reads as built, so a failure further down comes from the damage done to
  // it.
  WriteFile(folder_ / "intact.dat", intact.bytes);
  Bytes read;
  ASSERT_TRUE(ReadAsset("intact\\s.bin", read));
  EXPECT_EQ(read, Noise(300, 2));
  ASSERT_TRUE(ReadAsset("intact\\a\\f.bin", read));
  EXPECT_EQ(read, TextLike(2000));

  int index = 0;
  for (const Case& c : cases) {
    // Built anew for each case, since the damage is done in place. The numbered file name keeps an
    // archive opened in an earlier case from being used again.
    Layout layout = SmallArchive();
    c.damage(layout);
    std::string name = "broken" + std::to_string(index++);
    WriteFile(folder_ / (name + ".dat"), layout.bytes);
    EXPECT_FALSE(ReadAsset(name + "\\" + c.path, read)) << c.name;
    // The message gives the full path with forward slashes. Searching for a part of it lets the
    // table name only the beginning of a reason.
    std::string expected = GamePath(folder_ / name) + ".dat" + c.reason;
    EXPECT_NE(std::string(LastPlatformError()).find(expected), std::string::npos)
        << c.name << ": " << LastPlatformError();

    // The tool's reading side never fails unsafely either.
    archive::ArchiveReader reader;
    // The results are not checked, as some damage may leave the archive open to walking. What
    // counts is that Open, Walk and ReadWhole come back at all from every case.
    if (reader.Open(std::fopen((name + ".dat").c_str(), "rb"), archive::FallbackWorkingKey())) {
      reader.Walk([&](const std::vector<std::string>&, const archive::EntryInfo& entry) {
        if (!entry.folder) reader.ReadWhole(entry, read);
      });
    }
  }
}

// What stands where the archive should be is named with the reason, whatever it is.
TEST_F(ArchiveTest, AnArchiveThatCannotBeOpenedIsNamedWithTheReason) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& folder);
    std::string (*said)(const std::string& folder);
  };
  const Case cases[] = {
      {"missing", [](const fs::path&) {},
       [](const std::string& f) {
         return "neither the archive " + f + "/zelvor.dat nor the file " + f +
                "/zelvor/s.bin exists";
       }},
      {"empty", [](const fs::path& f) { WriteFile(f / "zelvor.dat", {}); },
       [](const std::string& f) { return f + "/zelvor.dat: empty"; }},
      {"a folder", [](const fs::path& f) { fs::create_directories(f / "zelvor.dat"); },
       [](const std::string& f) { return f + "/zelvor.dat: a folder, not a file"; }},
      {"one byte", [](const fs::path& f) { WriteFile(f / "zelvor.dat", {'D'}); },
       [](const std::string& f) { return f + "/zelvor.dat: too short to be an archive"; }},
  };
  for (const Case& c : cases) {
    // Each case in a folder of its own: an archive once opened stays open by its name.
    TempWorkFolder own;
    // Runs after own has become the working folder, so the relative path in the next line is
    // looked up there.
    c.make(own.path);
    EXPECT_EQ(CheckAssetFile("zelvor\\s.bin"), -1) << c.name;
    // The whole message is compared here, not a part as above, so a change of wording in the
    // platform has to be made in the table too.
    EXPECT_EQ(LastPlatformError(), c.said(GamePath(own.path))) << c.name;
  }
}

TEST_F(ArchiveTest, FolderLoopStopsTheWalk) {
  Layout layout = SmallArchive();
  // A's folder record becomes the root's own, so going into A would list the root again without
  // end.
  archive::Write32(layout.bytes.data() + layout.Entry(0) + 32, 0);
  WriteFile(folder_ / "loop.dat", layout.bytes);
  archive::ArchiveReader reader;
  ASSERT_TRUE(reader.Open(std::fopen("loop.dat", "rb"), archive::FallbackWorkingKey()));
  int visits = 0;
  EXPECT_FALSE(
      reader.Walk([&](const std::vector<std::string>&, const archive::EntryInfo&) { ++visits; }));
  // The intact archive has three entries. The bound leaves the walk a little room before it
  // notices the loop, but not many rounds of it.
  EXPECT_LT(visits, 10);
}

}  // namespace

// The start-up check reads every picture whole; the ones it is asked to keep are handed to their
// load as they were read, and a load after that (or after ForgetCheckedAssets) reads again.
TEST_F(ArchiveTest, CheckedPicturesAreKeptForTheirLoadOnly) {
  auto picture = [](uint8_t blue) {
    // 22 bytes are an 18-byte TGA header and one pixel of four bytes.
    Bytes bytes(22, 0);
    // Uncompressed true colour, one by one pixel at 32 bits, with the first row at the top and
    // eight bits of alpha.
    bytes[2] = 2, bytes[12] = 1, bytes[14] = 1, bytes[16] = 32, bytes[17] = 0x28;
    bytes[18] = blue, bytes[21] = 0xff;  // the one pixel
    return bytes;
  };
  // Plain files are needed here: the test overwrites the file between the check and the load, and
  // the blue value that comes back tells whether memory or the disk was read.
  EnableArchiveLookup(0);
  const fs::path file = folder_ / "zelvor" / "a.tga";
  auto load = [](Bytes& bytes) {
    TgaHeader header;
    PictureBytes read;
    bool loaded = ReadWholePicture("zelvor\\a.tga", read, header);
    bytes.assign(read.data(), read.data() + read.size());
    return loaded;
  };
  Bytes read;

  WriteFile(file, picture(1));
  ASSERT_EQ(CheckAssetFile("zelvor\\a.tga", 1), 0);
  WriteFile(file, picture(2));
  ASSERT_TRUE(load(read));
  EXPECT_EQ(read, picture(1)) << "the kept picture";
  // Nothing has been written since the last load, so getting picture 2 means that the first load
  // used up the kept copy.
  ASSERT_TRUE(load(read));
  EXPECT_EQ(read, picture(2)) << "kept for one load only";

  ASSERT_EQ(CheckAssetFile("zelvor\\a.tga", 1), 0);
  WriteFile(file, picture(3));
  // Without this call the load would get picture 2, kept by the check just before.
  ForgetCheckedAssets();
  ASSERT_TRUE(load(read));
  EXPECT_EQ(read, picture(3)) << "forgotten";

  // With the second argument left out the picture is checked but not kept.
  ASSERT_EQ(CheckAssetFile("zelvor\\a.tga"), 0);
  WriteFile(file, picture(4));
  ASSERT_TRUE(load(read));
  EXPECT_EQ(read, picture(4)) << "checked without keeping";

  Bytes broken = picture(5);
  // One byte short of its only pixel, so the header is good and only reading the picture whole can
  // show the fault.
  broken.pop_back();
  WriteFile(file, broken);
  EXPECT_EQ(CheckAssetFile("zelvor\\a.tga", 1), -1);
  WriteFile(file, picture(6));
  ASSERT_TRUE(load(read));
  EXPECT_EQ(read, picture(6)) << "a broken picture is not kept";
}

// Pictures the check keeps out of an archive are read into the shared picture memory, each
// placed so that its pixels start a cache line, and give their part back when they go: one
// compressed, and one stored as it is (noise does not compress) but checked whole.
TEST_F(ArchiveTest, KeptPicturesFromAnArchiveShareThePictureMemory) {
  // The part taken as a probe is a temporary and is gone again before the use is measured below.
  if (TakePictureMemory(64, 0).empty()) {
    GTEST_SKIP() << "this system gives the pictures no shared block: each has memory of its own";
  }
  auto picture = [](int side, bool noise) {
    Bytes bytes(18, 0);
    // Width and height are written to their low bytes only, so side must stay below 256.
    bytes[2] = 2, bytes[12] = static_cast<uint8_t>(side), bytes[14] = static_cast<uint8_t>(side);
    bytes[16] = 32, bytes[17] = 0x28;
    Bytes pixels = noise ? Noise(static_cast<size_t>(side * side * 4), 9)
                         : TextLike(static_cast<size_t>(side * side * 4));
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
  };
  const Bytes plainPicture = picture(64, false), noisyPicture = picture(32, true);
  WriteFile(folder_ / "source" / "a.tga", plainPicture);
  WriteFile(folder_ / "source" / "b.tga", noisyPicture);
  Pack("source", "zelvor.dat");
  // Other pictures may already hold parts, so the checks compare with this state and not with
  // zero.
  const PictureMemoryUse before = PictureMemoryInUse();

  ASSERT_EQ(CheckAssetFile("zelvor\\a.tga", 1), 0);
  ASSERT_EQ(CheckAssetFile("zelvor\\b.tga", 1), 0);
  EXPECT_EQ(PictureMemoryInUse().parts, before.parts + 2);
  // The bytes count the pictures alone, without the room lost to placing them: 18 + 64 * 64 * 4 =
  // 16402 and 18 + 32 * 32 * 4 = 4114.
  EXPECT_EQ(PictureMemoryInUse().bytes, before.bytes + plainPicture.size() + noisyPicture.size());
  {
    // The block sets the life of a and b: they take over the kept parts, and leaving it gives the
    // parts back, which the two checks after it measure.
    PictureBytes a, b;
    TgaHeader header;
    ASSERT_TRUE(ReadWholePicture("zelvor\\a.tga", a, header));
    EXPECT_TRUE(a.shared());
    // It is the pixels that are aligned, not the file's first byte. With pixels starting at 18,
    // the picture has to begin 46 bytes into a cache line, as 46 + 18 = 64.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.data() + header.pixelsStart) % 64, 0u);
    EXPECT_EQ(Bytes(a.data(), a.data() + a.size()), plainPicture);
    ASSERT_TRUE(ReadWholePicture("zelvor\\b.tga", b, header));
    EXPECT_TRUE(b.shared());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data() + header.pixelsStart) % 64, 0u);
    EXPECT_EQ(Bytes(b.data(), b.data() + b.size()), noisyPicture);
  }
  EXPECT_EQ(PictureMemoryInUse().parts, before.parts);
  EXPECT_EQ(PictureMemoryInUse().bytes, before.bytes);

  // A broken picture is not kept, and its part goes back at once.
  Bytes truncated = plainPicture;
  truncated.resize(truncated.size() - 1);
  WriteFile(folder_ / "source" / "a.tga", truncated);
  // Packed under a new name, because zelvor.dat has been opened already and stays open by that
  // name.
  Pack("source", "other.dat");
  ASSERT_EQ(CheckAssetFile("other\\a.tga", 1), -1);
  // The check needed memory to read the picture into, so an unchanged count means that a failure
  // gives it back too.
  EXPECT_EQ(PictureMemoryInUse().parts, before.parts);
}
