#include "platform/system/install_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <system_error>

namespace fs = std::filesystem;

namespace {
// The XDG rules take only absolute paths from the environment; anything else is ignored.
bool IsUsableFolderName(const char* name) { return name != nullptr && name[0] == '/'; }

bool HoldsData(const fs::path& folder) {
  std::error_code error;
  return fs::is_regular_file(folder / kDataMarkerFile, error);
}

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

DataFolderSearch FindDataFolder(const fs::path& programFolder) {
  DataFolderSearch search;
  search.tried = {programFolder, (programFolder.parent_path() / "share" / "kelvaro")};
  for (size_t i = 0; i < search.tried.size(); ++i) {
    if (HoldsData(search.tried[i])) {
      search.found = search.tried[i];
      search.besideProgram = i == 0;
      break;
    }
  }
  return search;
}

std::string DataFolderMissingMessage(const DataFolderSearch& search) {
  std::string message = "kelvaro: cannot find the game's data (";
  message += kDataMarkerFile;
  message += ") in any of these folders:\n";
  for (const fs::path& folder : search.tried) message += "  " + folder.string() + "\n";
  message += "Reinstall the game, or put zelvor.dat, bgm.wav and title.wav next to the program.\n";
  return message;
}

fs::path ChooseScreenshotFolder(const ScreenshotPlace& place) {
  if (place.dataBesideProgram && place.programFolderWritable) {
    return place.programFolder / "snapshot";
  }
  fs::path dataHome;
  if (IsUsableFolderName(place.xdgDataHome)) {
    dataHome = place.xdgDataHome;
  } else if (IsUsableFolderName(place.home)) {
    dataHome = fs::path(place.home) / ".local" / "share";
  } else {
    // No home folder at all: the run folder is the only place left.
    return place.programFolder / "snapshot";
  }
  return dataHome / "kelvaro" / "snapshot";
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
