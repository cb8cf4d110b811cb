// The player's folders made on first use, with every missing folder above them, from paths in
// the system's own form: a new player's first game keeps its settings and runs. Runs on every
// system (the Windows build's logic tests take "\" between folders).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/system/folder_files.h"
#include "replay/files/replay_shelf.h"
#include "tests/captured_output.h"
#include "tests/temp_folder.h"

namespace fs = std::filesystem;

namespace {
// How a case spells its path.
enum class Spelling {
  SystemSeparators,   // what the system hands over ("\" on Windows)
  Slashes,            // "/" everywhere, which Windows takes too
  TrailingSeparator,  // the folder's name followed by a separator
  DoubledSeparator,   // two separators between two names
};

struct FoldersCase {
  const char* name;
  const char* before;  // what is there first: "" nothing, "d:a/b" a folder, "f:a" a file
  const char* folder;  // the folder asked for, "/"-separated under the test's folder
  Spelling spelling;
  int error;  // what MakeFolders says: 0, or errno
};
void PrintTo(const FoldersCase& c, std::ostream* out) { *out << c.name; }

std::string Spelled(const fs::path& root, const std::string& relative, Spelling spelling) {
  fs::path path = (root / fs::path(relative)).make_preferred();
  std::u8string preferred = path.u8string();
  std::u8string generic = path.generic_u8string();
  std::string text = spelling == Spelling::Slashes
                         ? std::string(generic.begin(), generic.end())
                         : std::string(preferred.begin(), preferred.end());
  std::string separator(1, static_cast<char>(fs::path::preferred_separator));
  if (spelling == Spelling::TrailingSeparator) text += separator;
  if (spelling == Spelling::DoubledSeparator) {
    size_t last = text.rfind(separator);
    text.insert(last, separator);
  }
  return text;
}

class MakeFoldersTest : public ::testing::TestWithParam<FoldersCase> {};

TEST_P(MakeFoldersTest, MakesEveryMissingFolderOrSaysWhyNot) {
  const FoldersCase& c = GetParam();
  TempWorkFolder work(false);
  std::string before = c.before;
  if (before.rfind("d:", 0) == 0) fs::create_directories(work.path / before.substr(2));
  if (before.rfind("f:", 0) == 0) work.Touch(before.substr(2));

  int error = MakeFolders(Spelled(work.path, c.folder, c.spelling).c_str());

  EXPECT_EQ(error, c.error) << std::strerror(error);
  if (c.error == 0) {
    EXPECT_TRUE(fs::is_directory(work.path / c.folder));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, MakeFoldersTest,
    ::testing::Values(
        FoldersCase{"ThreeMissingInSystemForm", "", "kelvaro/replays/old",
                    Spelling::SystemSeparators, 0},
        FoldersCase{"ThreeMissingWithSlashes", "", "kelvaro/replays/old", Spelling::Slashes, 0},
        FoldersCase{"AllThereAlready", "d:kelvaro/replays", "kelvaro/replays",
                    Spelling::SystemSeparators, 0},
        FoldersCase{"OnlyTheLastMissing", "d:kelvaro", "kelvaro/replays",
                    Spelling::SystemSeparators, 0},
        FoldersCase{"TrailingSeparator", "", "kelvaro/replays", Spelling::TrailingSeparator, 0},
        FoldersCase{"DoubledSeparator", "", "kelvaro/replays", Spelling::DoubledSeparator, 0},
        FoldersCase{"AFileAboveIt", "f:kelvaro", "kelvaro/replays", Spelling::SystemSeparators,
                    ENOTDIR},
        FoldersCase{"AFileInItsPlace", "f:kelvaro/replays", "kelvaro/replays",
                    Spelling::SystemSeparators, ENOTDIR}),
    [](const ::testing::TestParamInfo<FoldersCase>& one) { return std::string(one.param.name); });

// A first game: neither the game's data folder nor the replays' folder in it are there yet,
// and the shelf is named as the system names it.
TEST(FirstGameFolders, TheReplayShelfMakesItsFolderAndTheOneAbove) {
  TempWorkFolder work(false);
  std::string folder = Spelled(work.path, "kelvaro/replays", Spelling::SystemSeparators);
  ReplayShelf shelf;
  CapturedOutput report;
  shelf.messages = report.file;
  shelf.SetFolder(folder.c_str());

  shelf.Open(report.file);

  EXPECT_TRUE(shelf.usable()) << report.Text();
  EXPECT_EQ(report.Text(), "");
  EXPECT_TRUE(fs::is_directory(work.path / "kelvaro" / "replays"));
  EXPECT_EQ(shelf.count(), 0);
}
}  // namespace
