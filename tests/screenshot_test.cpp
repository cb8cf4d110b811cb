// Numbered screenshots in the folder "snapshot".
#include "app/screenshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/file_size_limit.h"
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

namespace {
// The whole game in a folder of its own, its screenshots in "snapshot" there.
class ScreenshotNoteTest : public GameFixture {
 protected:
  void SetUp() override {
    folder.TouchGameSounds();
    GameFixture::SetUp();
  }
  TempWorkFolder folder;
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
    EXPECT_EQ(platform.savedBitmaps.back(), "snapshot/" + c.written);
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

TEST(ScreenshotTest, AMissingFolderIsMade) {
  RecordingBackend platform;
  UseBackend(&platform);
  TempWorkFolder folder;
  TakeScreenshot();
  EXPECT_EQ(platform.savedBitmaps, std::vector<std::string>{"snapshot/zelvor001.bmp"});
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.path / "snapshot" / "zelvor001.bmp"));
  UseBackend(nullptr);
}

// A folder or a link that carries a screenshot's name takes its number like a file: the next
// screenshot gets the number after it, and nothing is ever written through the link.
TEST(ScreenshotTest, NamesTakenByFoldersAndLinksAreNeverWrittenThrough) {
  enum class Kind { Folder, DanglingLink, LinkToAFile };
  struct Case {
    const char* what;
    Kind kind;
  };
  const Case cases[] = {{"folder", Kind::Folder},
                        {"dangling link", Kind::DanglingLink},
                        {"link to a file outside", Kind::LinkToAFile}};
  RecordingBackend platform;
  UseBackend(&platform);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempWorkFolder folder;
    std::filesystem::path taken = folder.path / "snapshot" / "zelvor001.bmp";
    std::filesystem::path outside = folder.path / "outside.bmp";
    std::filesystem::create_directory(folder.path / "snapshot");
    if (c.kind == Kind::Folder) std::filesystem::create_directory(taken);
    if (c.kind == Kind::LinkToAFile) std::ofstream(outside, std::ios::binary) << "kept";
    if (c.kind != Kind::Folder) std::filesystem::create_symlink(outside, taken);

    TakeScreenshot();
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path / "snapshot" / "zelvor002.bmp"));
    if (c.kind == Kind::Folder) {
      EXPECT_TRUE(std::filesystem::is_empty(taken));
    } else {
      EXPECT_TRUE(std::filesystem::is_symlink(taken));
    }
    if (c.kind == Kind::LinkToAFile) {
      EXPECT_EQ(ReadFile(outside), "kept");
    } else {
      EXPECT_FALSE(std::filesystem::exists(outside));
    }
  }
  UseBackend(nullptr);
}

// The largest number a screenshot's name can carry has 18 digits; past it the game saves
// nothing rather than rewrite a file, and says so on every press.
TEST(ScreenshotTest, PastTheLargestNumberNothingIsSavedAndThePlayerIsTold) {
  RecordingBackend platform;
  UseBackend(&platform);
  TempWorkFolder folder;
  folder.Touch("snapshot/zelvor999999999999999999.bmp");
  testing::internal::CaptureStderr();
  TakeScreenshot();
  TakeScreenshot();
  std::string told = testing::internal::GetCapturedStderr();
  auto files = std::distance(std::filesystem::directory_iterator(folder.path / "snapshot"),
                             std::filesystem::directory_iterator());
  EXPECT_EQ(files, 1);
  EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 2) << told;
  EXPECT_NE(told.find("999999999999999999"), std::string::npos) << told;
  UseBackend(nullptr);
}

namespace {
// A platform on which the first names asked for were taken a moment after the scan.
class RaceBackend : public RecordingBackend {
 public:
  int takenBeforeSave = 0;
  int SaveScreenBitmap(int x1, int y1, int x2, int y2, const char* path) override {
    if (takenBeforeSave > 0) {
      --takenBeforeSave;
      savedBitmaps.emplace_back(path);
      return EEXIST;
    }
    return RecordingBackend::SaveScreenBitmap(x1, y1, x2, y2, path);
  }
};
}  // namespace

TEST(ScreenshotTest, ANameTakenAfterTheScanPassesToTheNextNumber) {
  RaceBackend platform;
  platform.takenBeforeSave = 2;
  UseBackend(&platform);
  TempWorkFolder folder;
  testing::internal::CaptureStderr();
  TakeScreenshot();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(platform.savedBitmaps,
            (std::vector<std::string>{"snapshot/zelvor001.bmp", "snapshot/zelvor002.bmp",
                                      "snapshot/zelvor003.bmp"}));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.path / "snapshot" / "zelvor003.bmp"));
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
  EXPECT_EQ(platform.savedBitmaps, std::vector<std::string>{chosen.string() + "/zelvor005.bmp"});
  EXPECT_TRUE(std::filesystem::exists(chosen / "zelvor005.bmp"));
  EXPECT_EQ(ReadFile(chosen / "zelvor004.bmp"), "kept");
  EXPECT_TRUE(std::filesystem::is_empty(folder.path / "snapshot"));
  UseBackend(nullptr);
}

// The folder is the system's own path: a "\\" in a folder's name is part of the name, a path
// longer than 1024 bytes is taken whole, and one too long for the system is reported, never
// cut to fit.
TEST(ScreenshotTest, TheFolderIsTakenAsTheSystemNamesIt) {
  RecordingBackend platform;
  UseBackend(&platform);
  TempWorkFolder folder;
  std::filesystem::path deep = folder.path;
  while (deep.string().size() <= 1100) deep /= std::string(200, 'd');
  struct Case {
    const char* what;
    std::filesystem::path chosen;
  };
  const Case cases[] = {
      {"a backslash in a folder's name", folder.path / "my\\shots" / "snapshot"},
      {"longer than 1024 bytes", deep / "snapshot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform.savedBitmaps.clear();
    std::filesystem::create_directories(c.chosen.parent_path());
    SetScreenshotFolder(c.chosen.c_str());
    testing::internal::CaptureStderr();
    TakeScreenshot();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(platform.savedBitmaps,
              std::vector<std::string>{(c.chosen / "zelvor001.bmp").string()});
    EXPECT_TRUE(std::filesystem::exists(c.chosen / "zelvor001.bmp"));
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path / "my" / "shots"));

  // Past what the system takes: said, and nothing written anywhere.
  std::filesystem::path tooLong = deep;
  while (tooLong.string().size() <= 4200) tooLong /= std::string(200, 'x');
  platform.savedBitmaps.clear();
  SetScreenshotFolder(tooLong.c_str());
  testing::internal::CaptureStderr();
  TakeScreenshot();
  std::string told = testing::internal::GetCapturedStderr();
  SetScreenshotFolder("snapshot");
  EXPECT_NE(told.find("screenshot not saved"), std::string::npos) << told;
  EXPECT_NE(told.find(std::strerror(ENAMETOOLONG)), std::string::npos) << told;
  EXPECT_TRUE(platform.savedBitmaps.empty());
  EXPECT_FALSE(std::filesystem::exists(deep / std::string(200, 'x')));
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
  EXPECT_EQ(platform.savedBitmaps, std::vector<std::string>{"snapshot/zelvor001.bmp"});
  platform.PressKey(kKeyP, false);
  Pass();
  Tap(kKeyP);
  EXPECT_EQ(platform.savedBitmaps,
            (std::vector<std::string>{"snapshot/zelvor001.bmp", "snapshot/zelvor002.bmp"}));
  EXPECT_TRUE(std::filesystem::exists(folder.path / "snapshot" / "zelvor002.bmp"));
}

namespace {
// Standard error into a pipe: unlike gtest's capture file, a pipe is not held to the file size
// limit that stands in for a full disk.
class StderrPipe {
 public:
  StderrPipe() {
    std::fflush(stderr);
    EXPECT_EQ(pipe(ends_), 0);
    saved_ = dup(2);
    dup2(ends_[1], 2);
  }
  std::string Read() {
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    close(ends_[1]);
    std::string text;
    char chunk[256];
    ssize_t got = 0;
    while ((got = read(ends_[0], chunk, sizeof chunk)) > 0) text.append(chunk, chunk + got);
    close(ends_[0]);
    return text;
  }

 private:
  int ends_[2] = {-1, -1};
  int saved_ = -1;
};

struct FailureCase {
  const char* what;
  void (*arrange)(const std::filesystem::path& folder);
  const char* file;  // named in the message
  int reason;        // its text is in the message
};

}  // namespace

// One line on standard error names the file and the reason; the game plays on, and the next
// press, once the cause is gone, saves again.
TEST_F(ScreenshotKeyTest, AFailedSaveSaysWhichFileAndWhyAndTheGamePlaysOn) {
  const FailureCase cases[] = {
      {"a file named like the folder",
       [](const std::filesystem::path& f) {
         std::filesystem::remove_all(f / "snapshot");
         std::ofstream(f / "snapshot") << "not a folder";
       },
       "snapshot", ENOTDIR},
      {"a full disk", [](const std::filesystem::path&) {}, "snapshot/zelvor001.bmp", EFBIG},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange(folder.path);
    StderrPipe captured;
    {
      std::unique_ptr<FileSizeLimit> limit;
      if (c.reason == EFBIG) limit = std::make_unique<FileSizeLimit>(1);
      Tap(kKeyP);
    }
    std::string told = captured.Read();
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_NE(told.find(c.file), std::string::npos) << told;
    EXPECT_NE(told.find(std::strerror(c.reason)), std::string::npos) << told;
    std::error_code ignored;
    if (std::filesystem::is_directory(folder.path / "snapshot")) {
      // Nothing half-written stays behind, not even under another name.
      EXPECT_TRUE(std::filesystem::is_empty(folder.path / "snapshot"));
    }
    int frame = game.frameCount;
    Passes(2);
    EXPECT_EQ(game.frameCount, frame + 2);

    std::filesystem::remove(folder.path / "snapshot", ignored);
    Tap(kKeyP);
    Pass();  // the release, so that the next case's tap is a new press
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path / "snapshot" / "zelvor001.bmp"));
    std::filesystem::remove_all(folder.path / "snapshot");
  }
}

// P says what it did: a short note of the file saved, on the screen for a moment but in no
// screenshot, not even one taken while it shows.
TEST_F(ScreenshotNoteTest, ANoteNamesTheFileForAMomentAndNoScreenshotHoldsIt) {
  auto noteDraws = [&](size_t upTo) {
    int found = 0;
    for (size_t i = 0; i < upTo && i < platform.draws.size(); ++i) {
      const DrawCall& call = platform.draws[i];
      found += call.op == DrawOp::Text && call.text.rfind("Saved zelvor", 0) == 0 ? 1 : 0;
    }
    return found;
  };
  auto noteText = [&]() -> std::string {
    for (const DrawCall& call : platform.draws) {
      if (call.op == DrawOp::Text && call.text.rfind("Saved ", 0) == 0) return call.text;
    }
    return "";
  };
  Passes(3);
  EXPECT_EQ(noteText(), "");
  Tap(kKeyP);
  ASSERT_EQ(platform.savedBitmaps.size(), 1u);
  EXPECT_EQ(noteText(), "Saved zelvor001.bmp");
  EXPECT_EQ(noteDraws(platform.drawsInSavedBitmaps[0]), 0);
  // A second screenshot while the first note shows: taken before the note is drawn.
  Passes(10);
  EXPECT_EQ(noteText(), "Saved zelvor001.bmp");
  Tap(kKeyP);
  ASSERT_EQ(platform.savedBitmaps.size(), 2u);
  EXPECT_EQ(noteDraws(platform.drawsInSavedBitmaps[1]), 0);
  EXPECT_EQ(noteText(), "Saved zelvor002.bmp");
  // Short: shown on the frame of the press and the next ones, a second and a half in all.
  Passes(ScreenshotNote::kFrames - 1);
  EXPECT_NE(noteText(), "");
  Pass();
  EXPECT_EQ(noteText(), "");
}

// A screenshot that cannot be saved shows no note (its line goes to standard error).
TEST_F(ScreenshotNoteTest, NoNoteWhenNothingWasSaved) {
  std::ofstream("snapshot") << "a file where the folder should be";
  Tap(kKeyP);
  for (const DrawCall& call : platform.draws) {
    EXPECT_FALSE(call.op == DrawOp::Text && call.text.rfind("Saved ", 0) == 0) << call.text;
  }
}
