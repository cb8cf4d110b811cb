/*
 * Finds the data folder by probing candidates for the marker file, and works out where screenshots
 * go from facts handed in by the caller. The search result carries the folders tried, which the
 * missing-data message then lists, and whether the program's own folder won, which the screenshot
 * choice takes as an input. Nothing here creates a folder.
 */
#include "platform/system/install_folders.h"

#include <system_error>

#include "platform/system/path_text.h"

namespace fs = std::filesystem;

namespace {
// The XDG rules take only absolute paths from the environment; anything else is ignored.
bool IsUsableFolderName(const char* name) { return name != nullptr && name[0] == '/'; }

// The error code keeps an unreadable folder from throwing; it counts as one without the data.
bool HoldsData(const fs::path& folder) {
  std::error_code error;
  return fs::is_regular_file(folder / kDataMarkerFile, error);
}
}  // namespace

DataFolderSearch FindDataFolder(const fs::path& programFolder) {
  DataFolderSearch search;
  // For "/usr/bin" the second candidate is "/usr/share/kelvaro". A trailing slash would make the
  // parent "/usr/bin" itself.
  search.tried = {programFolder, (programFolder.parent_path() / "share" / "kelvaro")};
  for (size_t i = 0; i < search.tried.size(); ++i) {
    if (HoldsData(search.tried[i])) {
      search.found = search.tried[i];
      // Index 0 is the program's own folder, so the order of the list above matters.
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
  for (const fs::path& folder : search.tried) message += "  " + PathText(folder) + "\n";
  message += "Reinstall the game, or put zelvor.dat, bgm.wav and title.wav next to the program.\n";
  return message;
}

fs::path ChooseScreenshotFolder(const ScreenshotPlace& place) {
  // Data beside a read-only program falls through to the user's folders.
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
