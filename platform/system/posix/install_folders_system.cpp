// Where the running program is and where its screenshots go, on POSIX systems.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/system/install_folders.h"

namespace fs = std::filesystem;

namespace {
// The XDG rules take only absolute paths from the environment; anything else is ignored.
bool IsUsableFolderName(const char* name) { return name != nullptr && name[0] == '/'; }

// A folder the process may write files into.
bool IsWritableFolder(const fs::path& folder) {
  std::error_code error;
  return fs::is_directory(folder, error) && access(folder.c_str(), W_OK | X_OK) == 0;
}
}  // namespace

bool FindProgramFolder(fs::path& folder, std::string& error) {
  std::error_code failure;
  fs::path program = fs::read_symlink("/proc/self/exe", failure);
  if (failure) {
    error = "cannot tell where the program is (/proc/self/exe: " + failure.message() + ")";
    return false;
  }
  folder = program.parent_path();
  return true;
}

fs::path ScreenshotFolderFor(const fs::path& programFolder, bool dataBesideProgram) {
  ScreenshotPlace place;
  place.programFolder = programFolder;
  place.dataBesideProgram = dataBesideProgram;
  std::error_code error;
  fs::path besideProgram = programFolder / "snapshot";
  place.programFolderWritable = fs::exists(besideProgram, error) ? IsWritableFolder(besideProgram)
                                                                 : IsWritableFolder(programFolder);
  place.xdgDataHome = getenv("XDG_DATA_HOME");
  place.home = getenv("HOME");
  // With no usable HOME, the account's home folder.
  std::string accountHome;
  if (!IsUsableFolderName(place.home)) {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
      accountHome = found->pw_dir;
      place.home = accountHome.c_str();
    }
  }
  return ChooseScreenshotFolder(place);
}
