// Screenshots of the real canvas reach the disk whole or not at all, and never through a name
// that is already taken.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/platform.h"
#include "tests/file_size_limit.h"
#include "tests/window/sdl_fixture.h"

namespace {
// Saves the canvas under names that should fail and checks both the returned code and what is left
// in the test's folder. Each test lists the folder before and after the save, so a leftover under
// any name shows, not just one under the name asked for. GamePath gives the name passed to the
// save, and HostPath the same file as the test reaches it on disk.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Names(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class ScreenBitmapTest : public SdlFixture {
 protected:
  void SetUp() override {
    SdlFixture::SetUp();
    Background({0, 0, 255});
    PresentFrame();
  }
};
}  // namespace

// A whole screen is 921,654 bytes; a disk that takes only 64 KiB of it keeps nothing.
TEST_F(ScreenBitmapTest, AFullDiskKeepsNoPartOfTheFile) {
  std::set<std::string> before = Names(folder_);
  int result = 0;
  {
    // The inner block ends the limit before the second save, which has to write far more than 64
    // KiB.
    FileSizeLimit fullAfter64KiB(64 * 1024);
    result = SaveScreenBitmap(0, 0, 640, 480, GamePath("shot.bmp").c_str());
  }
  EXPECT_EQ(result, -1);
  EXPECT_EQ(Names(folder_), before);

  // The same name works once there is room, so the failed save did not leave it taken.
  ASSERT_EQ(SaveScreenBitmap(0, 0, 640, 480, GamePath("shot.bmp").c_str()), 0);
  // 640 x 480 pixels at 3 bytes make 921,600, and the BMP headers add 54.
  EXPECT_EQ(std::filesystem::file_size(HostPath("shot.bmp")), 921654u);
}

TEST_F(ScreenBitmapTest, ATakenNameIsNeverWrittenThrough) {
  enum class Kind { File, Folder, DanglingLink, LinkToAFile };
  struct Case {
    const char* what;
    Kind kind;
  };
  const Case cases[] = {{"file", Kind::File},
                        {"folder", Kind::Folder},
                        {"dangling link", Kind::DanglingLink},
                        {"link to a file", Kind::LinkToAFile}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::path taken = HostPath("taken.bmp");
    std::filesystem::path outside = HostPath("outside");
    // Both names are reused by every case. remove_all deletes a link itself and not its target, so
    // the target needs its own call; a missing path is no error.
    std::filesystem::remove_all(taken);
    std::filesystem::remove_all(outside);
    if (c.kind == Kind::File) std::ofstream(taken) << "kept";
    if (c.kind == Kind::Folder) std::filesystem::create_directory(taken);
    if (c.kind == Kind::LinkToAFile) std::ofstream(outside) << "kept";
    if (c.kind == Kind::DanglingLink || c.kind == Kind::LinkToAFile) {
      // The target exists only in the LinkToAFile case, so the same call leaves the other link
      // dangling.
      std::filesystem::create_symlink(outside, taken);
    }
    std::set<std::string> before = Names(folder_);

    EXPECT_EQ(SaveScreenBitmap(0, 0, 640, 480, GamePath("taken.bmp").c_str()), -1);
    EXPECT_EQ(Names(folder_), before);
    // Compared as a truth value: a picture written over it would flood the output.
    if (c.kind == Kind::File) {
      EXPECT_TRUE(ReadFile(taken) == "kept");
    }
    if (c.kind == Kind::LinkToAFile) {
      EXPECT_TRUE(ReadFile(outside) == "kept");
    }
    if (c.kind == Kind::DanglingLink) {
      // Opening a dangling link for writing would create its target.
      EXPECT_FALSE(std::filesystem::exists(outside));
    }
  }
}
