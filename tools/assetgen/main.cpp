// Writes every picture, sound effect and music track the game loads.
//
//   kelvaro_assetgen pictures|effects|music|icons OUTPUT_FOLDER
//
// Pictures and effects go to OUTPUT_FOLDER/zelvor/ (the build packs that folder into the
// archive); the two music tracks and the desktop icons go to OUTPUT_FOLDER itself. The groups
// are separate so the build can run them side by side. Every output is deterministic: the same
// bytes each run.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "tools/assetgen/effects.h"
#include "tools/assetgen/icon.h"
#include "tools/assetgen/music.h"
#include "tools/assetgen/sheets.h"

namespace {
void MakePictures(const std::string& folder) {
  MakeLoadingSheet(folder);
  MakeTitlePicture(folder);
  MakeFieldBackground(folder);
  MakeFrameSheet(folder);
  MakeBulletSheet(folder);
  MakeItemSheet(folder);
  MakePlayerSheet(folder);
  MakeBossSheet(folder);
  MakeFamiliarSheet(folder);
  MakeOtherSheet(folder);
  MakeSpellSheet(folder);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s pictures|effects|music|icons OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string group = argv[1];
  const std::string output = argv[2];
  const std::string zelvor = output + "/zelvor";
  try {
    const bool archived = group == "pictures" || group == "effects";
    std::filesystem::create_directories(archived ? zelvor : output);
    if (group == "pictures") {
      MakePictures(zelvor);
    } else if (group == "effects") {
      MakeEffects(zelvor);
    } else if (group == "music") {
      MakeMusic(output);
    } else if (group == "icons") {
      MakeIcons(output);
    } else {
      std::fprintf(stderr, "unknown group %s\n", group.c_str());
      return 2;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kelvaro_assetgen: %s\n", error.what());
    return 1;
  }
  return 0;
}
