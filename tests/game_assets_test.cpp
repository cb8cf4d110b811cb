// The game's own pictures and effects: the list the start-up check reads is what the game
// loads, and a missing, damaged or crafted archive stops the program before anything shows,
// with one line that names the file and the reason.
#include "app/game_assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "archive/archive_format.h"
#include "archive/archive_reader.h"
#include "archive/archive_writer.h"
#include "game/game_context.h"
#include "platform/headless/recording_backend.h"
#include "platform/platform.h"
#include "platform/system/files.h"
#include "tests/temp_folder.h"

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The game's archive with one entry's bytes replaced (or the entry left out), packed as the
// build packs it.
Bytes ArchiveWithEntry(Bytes original, const std::string& name,
                       const std::optional<Bytes>& replacement) {
  archive::ArchiveReader reader;
  const archive::WorkingKey key = archive::DeriveWorkingKey(KELVARO_ARCHIVE_KEY);
  // Read from a nameless temporary file: every system has one.
  std::FILE* stream = std::tmpfile();
  if (stream == nullptr) {
    ADD_FAILURE() << "no temporary file";
    return {};
  }
  EXPECT_EQ(std::fwrite(original.data(), 1, original.size(), stream), original.size());
  std::rewind(stream);
  EXPECT_TRUE(reader.Open(stream, key));
  archive::SourceEntry root;
  root.folder = true;
  reader.Walk([&](const std::vector<std::string>& path, const archive::EntryInfo& entry) {
    // The game's archive is flat: its pictures and effects sit in the root.
    if (entry.folder || path.size() != 1) return;
    archive::SourceEntry file{path[0], false, {}, {}};
    if (path[0] == name) {
      if (!replacement) return;
      file.data = *replacement;
    } else {
      EXPECT_TRUE(reader.ReadWhole(entry, file.data)) << path[0];
    }
    root.children.push_back(std::move(file));
  });
  Bytes packed;
  std::string error;
  EXPECT_TRUE(archive::BuildArchive(root, key, {}, packed, error)) << error;
  return packed;
}

// A TGA header that declares `width` x `height` 32-bit pixels, in 100 bytes.
Bytes CraftedPicture(int width, int height) {
  Bytes bytes(100, 0x55);
  std::fill(bytes.begin(), bytes.begin() + 18, 0);
  bytes[2] = 2;
  bytes[12] = static_cast<uint8_t>(width);
  bytes[13] = static_cast<uint8_t>(width >> 8);
  bytes[14] = static_cast<uint8_t>(height);
  bytes[15] = static_cast<uint8_t>(height >> 8);
  bytes[16] = 32;
  return bytes;
}
}  // namespace

// Start-up and one stage reset load every picture and effect there is; the check reads them all.
TEST(GameAssets, TheCheckedListIsWhatTheGameLoads) {
  RecordingBackend platform;
  UseBackend(&platform);
  gGame = GameContext{};
  ASSERT_TRUE(StartUp(gGame));
  gGame.ResetStage();
  std::set<std::string> pictures(platform.imageLoads.begin(), platform.imageLoads.end());
  std::set<std::string> effects;
  for (const SoundEvent& event : platform.sounds) {
    if (event.op == SoundOp::Load && event.path.rfind("zelvor\\", 0) == 0)
      effects.insert(event.path);
  }
  ShutDown(gGame);
  UseBackend(nullptr);

  EXPECT_EQ(pictures, std::set<std::string>(kGamePictures, kGamePictures + kGamePictureCount));
  EXPECT_EQ(effects, std::set<std::string>(kGameEffects, kGameEffects + kGameEffectCount));
  // And every one of them is in the built archive, sound.
  EXPECT_EQ(FindUnreadableAsset(), nullptr) << LastPlatformError();
}

// The build packs what the manifest lists and what the check reads: every effect file of
// audio/effect_manifest.h, and no effect it does not list; the pictures the check reads, and
// nothing besides. The manifest's names are in small letters.
TEST(GameAssets, TheArchiveHoldsTheManifestsEffectsAndTheCheckedPictures) {
  std::set<std::string> manifest = {
#define KELVARO_EFFECT(name, file, slot, spacing, ring) "zelvor\\" file ".wav",
#include "audio/effect_manifest.h"
  };
  EXPECT_EQ(manifest.size(), kGameEffectCount) << "an effect file named twice in the manifest";
  EXPECT_EQ(manifest, std::set<std::string>(kGameEffects, kGameEffects + kGameEffectCount));

  archive::ArchiveReader reader;
  ASSERT_TRUE(
      reader.Open(std::fopen("zelvor.dat", "rb"), archive::DeriveWorkingKey(KELVARO_ARCHIVE_KEY)))
      << "run from the run folder, where the built archive is";
  std::set<std::string> effects, pictures, others;
  EXPECT_TRUE(
      reader.Walk([&](const std::vector<std::string>& path, const archive::EntryInfo& entry) {
        if (entry.folder) return;
        // The archive keeps its names in capitals and is read whatever the case.
        std::string name = "zelvor";
        for (const std::string& part : path) name += "\\" + part;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const size_t dot = name.rfind('.');
        const std::string kind = dot == std::string::npos ? "" : name.substr(dot);
        (kind == ".wav" ? effects : kind == ".tga" ? pictures : others).insert(name);
      }));
  EXPECT_EQ(effects, manifest);
  EXPECT_EQ(pictures, std::set<std::string>(kGamePictures, kGamePictures + kGamePictureCount));
  EXPECT_TRUE(others.empty()) << *others.begin();
}

struct KeptCase {
  const char* what;
  KeptPictures kept;
  std::set<std::string> keptPictures;
};

class GameAssetsKept : public testing::TestWithParam<KeptCase> {};

// The check keeps what it read of the pictures the manifest marks for the first screens (the
// page's first frame draws them at once), and of all of them on the desktop; the others it only
// checks, for their loads to read them again.
TEST_P(GameAssetsKept, TheCheckKeepsThePicturesOfItsChoice) {
  const KeptCase& c = GetParam();
  ForgetCheckedAssets();
  ASSERT_EQ(FindUnreadableAsset(c.kept), nullptr) << LastPlatformError();
  std::set<std::string> kept;
  for (size_t i = 0; i < kGamePictureCount; ++i) {
    int width = 0, height = 0;
    if (!SizeOfPictureCheckedNotKept(kGamePictures[i], width, height))
      kept.insert(kGamePictures[i]);
  }
  ForgetCheckedAssets();
  EXPECT_EQ(kept, c.keptPictures);
}

std::set<std::string> AllPictures() {
  return std::set<std::string>(kGamePictures, kGamePictures + kGamePictureCount);
}

INSTANTIATE_TEST_SUITE_P(Choices, GameAssetsKept,
                         testing::Values(KeptCase{"None", KeptPictures::None, {}},
                                         KeptCase{"FirstScreens",
                                                  KeptPictures::FirstScreens,
                                                  {"zelvor\\loading.tga", "zelvor\\title.tga"}},
                                         KeptCase{"All", KeptPictures::All, AllPictures()}),
                         [](const testing::TestParamInfo<KeptCase>& testInfo) {
                           return std::string(testInfo.param.what);
                         });

TEST(GameAssets, ABrokenArchiveStopsTheGameBeforeAnythingShowsWithOneLineSayingWhy) {
  const Bytes original = ReadFile("zelvor.dat");
  ASSERT_GT(original.size(), 100000u) << "run from the run folder, where the built archive is";
  // The data area runs from the 24-byte header to the tables; its middle is some picture's.
  uint8_t header[archive::kHeaderSize];
  std::copy(original.begin(), original.begin() + archive::kHeaderSize, header);
  archive::Descramble(header, sizeof header, 0, archive::DeriveWorkingKey(KELVARO_ARCHIVE_KEY));
  const size_t dataMiddle = archive::Read32(header + 12) / 2;
  ASSERT_LT(dataMiddle + 2000, original.size());

  using Damage = std::function<void(const fs::path& folder)>;
  struct Case {
    const char* name;
    Damage damage;
    std::vector<std::string> said;  // parts of the one line on standard error
  };
  const Case cases[] = {
      {"missing", [](const fs::path&) {}, {"zelvor.dat", "neither the archive"}},
      {"empty", [](const fs::path& f) { WriteFile(f / "zelvor.dat", {}); }, {"zelvor.dat: empty"}},
      {"truncated to half",
       [&](const fs::path& f) {
         WriteFile(f / "zelvor.dat",
                   Bytes(original.begin(), original.begin() + original.size() / 2));
       },
       {"zelvor.dat: truncated"}},
      {"a folder",
       [](const fs::path& f) { fs::create_directory(f / "zelvor.dat"); },
       {"zelvor.dat: a folder"}},
      {"three flipped bits in a picture",
       [&](const fs::path& f) {
         Bytes damaged = original;
         for (size_t i = 0; i < 3; ++i) damaged[dataMiddle + 977 * i] ^= 0x10;
         WriteFile(f / "zelvor.dat", damaged);
       },
       {"zelvor.dat, entry ", "damaged"}},
      {"a flipped bit in the header",
       [&](const fs::path& f) {
         Bytes damaged = original;
         damaged[0] ^= 0x01;
         WriteFile(f / "zelvor.dat", damaged);
       },
       {"zelvor.dat: not an asset archive"}},
      {"a picture declaring 16384 x 16384 in 100 bytes",
       [&](const fs::path& f) {
         WriteFile(f / "zelvor.dat",
                   ArchiveWithEntry(original, "LOADING.TGA", CraftedPicture(16384, 16384)));
       },
       {"zelvor.dat, entry loading.tga", "16384 x 16384"}},
      {"an effect left out",
       [&](const fs::path& f) {
         WriteFile(f / "zelvor.dat", ArchiveWithEntry(original, "ITEM.WAV", std::nullopt));
       },
       {"zelvor.dat, entry item.wav: not in the archive"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempWorkFolder folder;
    c.damage(folder.path);
    RecordingBackend platform;
    platform.closeAfterPresents = 1;
    UseBackend(&platform);
    gGame = GameContext{};
    MainLoopState loop;
    testing::internal::CaptureStderr();
    int result = RunGame(gGame, loop);
    std::string said = testing::internal::GetCapturedStderr();
    UseBackend(nullptr);

    EXPECT_EQ(result, kRunBrokenAssets);
    EXPECT_EQ(platform.startups, 0) << "the platform started";
    EXPECT_TRUE(platform.calls.empty()) << "the full-screen question was asked";
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind("kelvaro: ", 0), 0u) << said;
    for (const std::string& part : c.said) EXPECT_NE(said.find(part), std::string::npos) << said;
  }
}

TEST(GameAssets, TheIntactArchiveCopiedAwayStillPlays) {
  const Bytes original = ReadFile("zelvor.dat");
  TempWorkFolder folder;
  WriteFile(folder.path / "zelvor.dat", original);
  RecordingBackend platform;
  platform.closeAfterPresents = 2;
  UseBackend(&platform);
  gGame = GameContext{};
  MainLoopState loop;
  EXPECT_EQ(RunGame(gGame, loop), kRunEnded) << LastPlatformError();
  EXPECT_EQ(platform.presents, 2);
  UseBackend(nullptr);
}
