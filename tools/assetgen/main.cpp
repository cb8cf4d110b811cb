// Writes every picture, sound effect and music track the game loads.
//
//   kelvaro_assetgen pictures|effects|music|scalable-icon OUTPUT_FOLDER
//   kelvaro_assetgen icon OUTPUT_FOLDER [SIZE]
//
// Pictures and effects go to OUTPUT_FOLDER/zelvor/ (the build packs that folder into the
// archive); the two music tracks go to OUTPUT_FOLDER itself, and so does the program's icon:
// kelvaro.png, SIZE pixels square (256 unless given), or kelvaro.svg. The groups are separate so
// the build can run them side by side. Every output is deterministic: the same bytes each run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>

#include "tools/assetgen/effects.h"
#include "tools/assetgen/icon.h"
#include "tools/assetgen/music.h"
#include "tools/assetgen/sheets.h"

namespace {
// Each picture's drawing, by its file's name, in the order they are drawn.
struct Drawing {
  const char* name;
  void (*draw)(const std::string& folder);
};
constexpr Drawing kDrawings[] = {
    {"loading", MakeLoadingSheet},  {"title", MakeTitlePicture},
    {"back1", MakeFieldBackground}, {"background_frame", MakeFrameSheet},
    {"bullet", MakeBulletSheet},    {"item", MakeItemSheet},
    {"player", MakePlayerSheet},    {"boss", MakeBossSheet},
    {"zako", MakeFamiliarSheet},    {"other", MakeOtherSheet},
    {"spell", MakeSpellSheet},
};

// Draws the pictures app/picture_manifest.h lists. Every listed picture has its drawing and
// every drawing makes a listed picture, or nothing is drawn.
void MakePictures(const std::string& folder) {
  const std::string listed[] = {
#define KELVARO_PICTURE(file, ready) file,
#include "app/picture_manifest.h"
  };
  for (const std::string& name : listed) {
    if (std::none_of(std::begin(kDrawings), std::end(kDrawings),
                     [&name](const Drawing& drawing) { return name == drawing.name; })) {
      throw std::runtime_error("the picture \"" + name +
                               "\" in app/picture_manifest.h has no drawing in "
                               "tools/assetgen/main.cpp");
    }
  }
  for (const Drawing& drawing : kDrawings) {
    if (std::find(std::begin(listed), std::end(listed), drawing.name) == std::end(listed)) {
      throw std::runtime_error(std::string("tools/assetgen/main.cpp draws the picture \"") +
                               drawing.name + "\", which app/picture_manifest.h does not list");
    }
  }
  for (const Drawing& drawing : kDrawings) drawing.draw(folder);
}
}  // namespace

int main(int argc, char** argv) {
  const std::string group = argc >= 2 ? argv[1] : "";
  if (argc != 3 && !(group == "icon" && argc == 4)) {
    std::fprintf(stderr,
                 "usage: %s pictures|effects|music|scalable-icon OUTPUT_FOLDER\n"
                 "       %s icon OUTPUT_FOLDER [SIZE]\n",
                 argv[0], argv[0]);
    return 2;
  }
  const std::string output = argv[2];
  const std::string zelvor = output + "/zelvor";
  int iconSize = 256;
  if (argc == 4) {
    char* end = nullptr;
    long size = std::strtol(argv[3], &end, 10);
    if (*end != '\0' || size < 16 || size > 1024) {
      std::fprintf(stderr, "kelvaro_assetgen: icon sizes run from 16 to 1024\n");
      return 2;
    }
    iconSize = static_cast<int>(size);
  }
  try {
    const bool archived = group == "pictures" || group == "effects";
    std::filesystem::create_directories(archived ? zelvor : output);
    if (group == "pictures") {
      MakePictures(zelvor);
    } else if (group == "effects") {
      MakeEffects(zelvor);
    } else if (group == "music") {
      MakeMusic(output);
    } else if (group == "icon") {
      MakeIcon(output, iconSize);
    } else if (group == "scalable-icon") {
      MakeScalableIcon(output);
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
