// Numbered screenshots in the folder "snapshot".
#include "core/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/game_fixture.h"
#include "tests/temp_folder.h"

namespace {
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct NumberingCase {
  std::vector<std::string> present;
  std::string written;
};
}  // namespace

TEST(ScreenshotTest, NumbersGoOnFromTheHighestAndNothingIsOverwritten) {
  const NumberingCase cases[] = {
      {{}, "zelvor001.bmp"},
      {{"zelvor001.bmp", "zelvor002.bmp", "zelvor010.bmp"}, "zelvor011.bmp"},
      {{"zelvor001.bmp", "zelvor007.bmp"}, "zelvor008.bmp"},
      {{"zelvor999.bmp"}, "zelvor1000.bmp"},
      {{"zelvor999.bmp", "zelvor1000.bmp", "zelvor042.bmp"}, "zelvor1001.bmp"},
      {{"zelvor12345.bmp", "zelvor500.bmp"}, "zelvor12346.bmp"},
      // Three characters before ".bmp" count by their character codes, digits or not.
      {{"zelvorabc.bmp"}, "zelvor5452.bmp"},
      // Not screenshot names: too few digits, other prefixes, letters among many digits.
      {{"zelvor12.bmp", "other123.bmp", "zelvor12x4.bmp", "zelvor050.txt"}, "zelvor001.bmp"},
  };
  RecordingBackend platform;
  UseBackend(&platform);
  for (const NumberingCase& c : cases) {
    SCOPED_TRACE(c.written);
    TempWorkFolder folder;
    std::filesystem::create_directory("snapshot");
    for (const std::string& name : c.present) {
      std::ofstream(folder.path / "snapshot" / name, std::ios::binary) << "kept " << name;
    }
    TakeScreenshot();
    ASSERT_FALSE(platform.savedBitmaps.empty());
    EXPECT_EQ(platform.savedBitmaps.back(), "snapshot\\" + c.written);
    EXPECT_TRUE(std::filesystem::exists(folder.path / "snapshot" / c.written));
    for (const std::string& name : c.present) {
      EXPECT_EQ(ReadFile(folder.path / "snapshot" / name), "kept " + name);
    }
    auto files = std::distance(std::filesystem::directory_iterator(folder.path / "snapshot"),
                               std::filesystem::directory_iterator());
    EXPECT_EQ(files, static_cast<long>(c.present.size()) + 1);
  }
  UseBackend(nullptr);
}

TEST(ScreenshotTest, MissingFolderLosesTheScreenshotSilently) {
  RecordingBackend platform;
  UseBackend(&platform);
  TempWorkFolder folder;
  TakeScreenshot();
  EXPECT_EQ(platform.savedBitmaps, std::vector<std::string>{"snapshot\\zelvor001.bmp"});
  EXPECT_FALSE(std::filesystem::exists(folder.path / "snapshot"));
  UseBackend(nullptr);
}

TEST(ScreenshotTest, TheChosenFolderTakesTheScreenshotsAndItsNumbering) {
  RecordingBackend platform;
  UseBackend(&platform);
  TempWorkFolder folder;
  std::filesystem::path chosen = folder.path / "data" / "kelvaro" / "snapshot";
  std::filesystem::create_directories(chosen);
  std::filesystem::create_directory("snapshot");
  std::ofstream(chosen / "zelvor004.bmp", std::ios::binary) << "kept";
  SetScreenshotFolder(chosen.c_str());
  EXPECT_EQ(std::string(ScreenshotFolder()), chosen.string());
  TakeScreenshot();
  SetScreenshotFolder("snapshot");
  EXPECT_EQ(platform.savedBitmaps, std::vector<std::string>{chosen.string() + "\\zelvor005.bmp"});
  EXPECT_TRUE(std::filesystem::exists(chosen / "zelvor005.bmp"));
  EXPECT_EQ(ReadFile(chosen / "zelvor004.bmp"), "kept");
  EXPECT_TRUE(std::filesystem::is_empty(folder.path / "snapshot"));
  UseBackend(nullptr);
}

namespace {
class ScreenshotKeyTest : public GameFixture {
 protected:
  void SetUp() override {
    std::filesystem::create_directory("snapshot");
    GameFixture::SetUp();
  }
  TempWorkFolder folder;
};
}  // namespace

TEST_F(ScreenshotKeyTest, OnePerPressHoweverLongTheKeyIsHeld) {
  platform.PressKey(kKeyP, true);
  Passes(10);
  EXPECT_EQ(platform.savedBitmaps, std::vector<std::string>{"snapshot\\zelvor001.bmp"});
  platform.PressKey(kKeyP, false);
  Pass();
  Tap(kKeyP);
  EXPECT_EQ(platform.savedBitmaps,
            (std::vector<std::string>{"snapshot\\zelvor001.bmp", "snapshot\\zelvor002.bmp"}));
  EXPECT_TRUE(std::filesystem::exists(folder.path / "snapshot" / "zelvor002.bmp"));
}
