// Where the game's files are. The program runs either from its run folder, with its data beside
// it (a build, or a copy unpacked anywhere), or installed, with its data in ../share/kelvaro
// relative to the program (bin/kelvaro and share/kelvaro/ under one prefix, wherever that is).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The file whose presence marks a folder as the game's data folder.
inline constexpr char kDataMarkerFile[] = "zelvor.dat";

struct DataFolderSearch {
  std::vector<std::filesystem::path> tried;  // in the order they were looked in
  std::filesystem::path found;               // empty when none of them holds the data
  bool besideProgram = false;                // found in the program's own folder
};

// The folder of the running program, symbolic links resolved; false (and `error` says why)
// when the system does not tell.
bool FindProgramFolder(std::filesystem::path& folder, std::string& error);

// Looks for the data next to the program, then in ../share/kelvaro relative to it.
DataFolderSearch FindDataFolder(const std::filesystem::path& programFolder);

// The lines that tell the player that the data is missing and where it was looked for.
std::string DataFolderMissingMessage(const DataFolderSearch& search);

// What the choice of the screenshot folder depends on.
struct ScreenshotPlace {
  std::filesystem::path programFolder;
  bool dataBesideProgram = false;      // the program runs from its run folder
  bool programFolderWritable = false;  // its "snapshot" folder can be written (or made) there
  const char* xdgDataHome = nullptr;   // the environment's XDG_DATA_HOME, if set
  const char* home = nullptr;          // the user's home folder, if known
};

// Screenshots go to "snapshot" in the run folder when the program runs from one that it may
// write to; otherwise, installed or read-only, to the user's data folder:
// $XDG_DATA_HOME/kelvaro/snapshot, or ~/.local/share/kelvaro/snapshot when that is unset.
// With no home folder at all, the run folder's is the only one left.
std::filesystem::path ChooseScreenshotFolder(const ScreenshotPlace& place);

// ChooseScreenshotFolder for this process: its environment and the program folder's access.
std::filesystem::path ScreenshotFolderFor(const std::filesystem::path& programFolder,
                                          bool dataBesideProgram);
