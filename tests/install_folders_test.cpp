// Where the game looks for its data, and where it puts screenshots, run from its run folder or
// installed.
#include "platform/system/install_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/temp_folder.h"

namespace fs = std::filesystem;

namespace {
// Checks the search for the game's data and the choice of screenshot folder, first on made-up
// layouts and then in this very process. A data case lays out files under a temporary prefix,
// searches from its bin folder, and compares the folder found, the folders tried and the flag for
// data beside the program. The screenshot choice is tested twice: ChooseScreenshotFolder on a
// filled-in struct with no folders made, and ScreenshotFolderFor against real folders and the
// process's own environment. That last test changes HOME and XDG_DATA_HOME for the whole process,
// so it has to put them back before it ends.
struct DataCase {
  const char* layout;
  std::vector<std::string> files;  // made under the prefix; a trailing "/" makes a folder
  std::string found;               // relative to the prefix; empty: not found
  bool besideProgram;
};
}  // namespace

TEST(DataFolderTest, BesideTheProgramFirstThenShareThenNowhere) {
  const DataCase cases[] = {
      {"run folder", {"bin/zelvor.dat", "bin/bgm.wav"}, "bin", true},
      {"installed", {"share/kelvaro/zelvor.dat"}, "share/kelvaro", false},
      {"both: the run folder wins", {"bin/zelvor.dat", "share/kelvaro/zelvor.dat"}, "bin", true},
      {"a folder named like the archive is no data",
       {"bin/zelvor.dat/", "share/kelvaro/zelvor.dat"},
       "share/kelvaro",
       false},
      {"music without the archive", {"bin/bgm.wav", "share/kelvaro/title.wav"}, "", false},
      {"data in the working folder only", {"zelvor.dat"}, "", false},
      {"nothing", {}, "", false},
  };
  for (const DataCase& c : cases) {
    SCOPED_TRACE(c.layout);
    TempWorkFolder prefix;
    // The program's folder exists in every layout, even where no file goes into it, as in the
    // "nothing" case.
    fs::create_directories(prefix.path / "bin");
    for (const std::string& file : c.files) {
      // "bin/zelvor.dat/" becomes a folder with the archive's name. A search that asked merely
      // whether the path exists would stop at bin instead of going on to share/kelvaro.
      if (file.back() == '/') {
        fs::create_directories(prefix.path / file);
      } else {
        prefix.Touch(file);
      }
    }
    DataFolderSearch search = FindDataFolder(prefix.path / "bin");
    // Both candidates are expected even when the first one holds the data, so the list does not
    // show where the search stopped.
    std::vector<fs::path> tried = {prefix.path / "bin", prefix.path / "share" / "kelvaro"};
    EXPECT_EQ(search.tried, tried);
    // An empty path is compared apart, because prefix.path / "" gives the prefix with a trailing
    // separator, not an empty path.
    EXPECT_EQ(search.found, c.found.empty() ? fs::path() : prefix.path / c.found);
    EXPECT_EQ(search.besideProgram, c.besideProgram);
  }
}

TEST(DataFolderTest, TheMessageNamesTheFileAndEveryFolderLookedIn) {
  DataFolderSearch search = FindDataFolder("/nowhere/kelvaro/bin");
  std::string message = DataFolderMissingMessage(search);
  EXPECT_NE(message.find("zelvor.dat"), std::string::npos) << message;
  // The leading spaces and the newline pin the folder to a line of its own.
  size_t first = message.find("  /nowhere/kelvaro/bin\n");
  size_t second = message.find("  /nowhere/kelvaro/share/kelvaro\n");
  EXPECT_NE(first, std::string::npos) << message;
  EXPECT_NE(second, std::string::npos) << message;
  EXPECT_LT(first, second) << "the folders are listed in the order they were looked in";
}

TEST(DataFolderTest, ProgramFolderIsTheFolderOfThisTestProgram) {
  fs::path folder;
  std::string error;
  ASSERT_TRUE(FindProgramFolder(folder, error)) << error;
  EXPECT_TRUE(folder.is_absolute());
  EXPECT_TRUE(fs::is_directory(folder));
  // Ties the answer to the running program: renaming the test binary makes this fail.
  EXPECT_TRUE(fs::exists(folder / "kelvaro_tests"));
}

namespace {
struct ScreenshotCase {
  const char* situation;
  bool dataBesideProgram;
  bool programFolderWritable;
  // Null stands for an unset variable, "" for one that is set but empty; both lead to the folder
  // under home.
  const char* xdgDataHome;
  const char* home;
  const char* expected;
};
}  // namespace

TEST(ScreenshotFolderTest, RunFolderWhenWritableElseThePlayersDataFolder) {
  const ScreenshotCase cases[] = {
      {"run folder", true, true, "/data", "/home/p", "/game/bin/snapshot"},
      {"read-only run folder", true, false, "/data", "/home/p", "/data/kelvaro/snapshot"},
      {"read-only run folder, no XDG_DATA_HOME", true, false, nullptr, "/home/p",
       "/home/p/.local/share/kelvaro/snapshot"},
      {"installed", false, false, nullptr, "/home/p", "/home/p/.local/share/kelvaro/snapshot"},
      {"installed where the program may write", false, true, nullptr, "/home/p",
       "/home/p/.local/share/kelvaro/snapshot"},
      {"installed, XDG_DATA_HOME set", false, false, "/data", "/home/p", "/data/kelvaro/snapshot"},
      {"empty XDG_DATA_HOME", false, false, "", "/home/p", "/home/p/.local/share/kelvaro/snapshot"},
      {"relative XDG_DATA_HOME is ignored", false, false, "data", "/home/p",
       "/home/p/.local/share/kelvaro/snapshot"},
      {"no home at all", false, false, nullptr, nullptr, "/game/bin/snapshot"},
      {"relative home is no home", false, false, nullptr, "home", "/game/bin/snapshot"},
  };
  for (const ScreenshotCase& c : cases) {
    SCOPED_TRACE(c.situation);
    ScreenshotPlace place;
    place.programFolder = "/game/bin";
    place.dataBesideProgram = c.dataBesideProgram;
    place.programFolderWritable = c.programFolderWritable;
    place.xdgDataHome = c.xdgDataHome;
    place.home = c.home;
    EXPECT_EQ(ChooseScreenshotFolder(place), fs::path(c.expected));
  }
}

TEST(ScreenshotFolderTest, ThisProcessWritesBesideAWritableRunFolderAndElseUnderItsHome) {
  TempWorkFolder folder;
  fs::create_directories(folder.path / "bin");
  const char* home = getenv("HOME");
  const char* dataHome = getenv("XDG_DATA_HOME");
  // The values are copied because setenv and unsetenv may invalidate what getenv returned. From
  // here on the two pointers serve just to tell whether a variable was set.
  std::string savedHome = home ? home : "";
  std::string savedDataHome = dataHome ? dataHome : "";
  setenv("HOME", (folder.path / "home").c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  fs::path inHome = folder.path / "home" / ".local" / "share" / "kelvaro" / "snapshot";

  EXPECT_EQ(ScreenshotFolderFor(folder.path / "bin", true), folder.path / "bin" / "snapshot");
  EXPECT_EQ(ScreenshotFolderFor(folder.path / "bin", false), inHome);
  // A file where the folder should be: nothing can be saved there.
  folder.Touch("bin/snapshot");
  EXPECT_EQ(ScreenshotFolderFor(folder.path / "bin", true), inHome);

  // The checks above are EXPECTs, so a failed one still gets here. A variable that was unset is
  // unset again, not left empty.
  home ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
  if (dataHome) setenv("XDG_DATA_HOME", savedDataHome.c_str(), 1);
}
