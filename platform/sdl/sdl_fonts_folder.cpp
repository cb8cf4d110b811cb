// Font files for face names where there is no fontconfig (the browser, Windows). The game's
// folder carries the files that fontconfig picked for the game's face names on the machine that
// built it, in "fonts/", with a table "fonts/match.txt" of lines "PATTERN<TAB>FILE", so the text
// is drawn with the desktop's fonts.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/sdl/sdl_backend_internal.h"

namespace {
constexpr char kFontFolder[] = "fonts/";
}

bool MatchFontFile(const std::string& pattern, std::string& file, int& index) {
  std::FILE* table = std::fopen("fonts/match.txt", "r");
  if (table == nullptr) return false;
  char line[512];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, table) != nullptr) {
    line[std::strcspn(line, "\r\n")] = '\0';
    const char* tab = std::strchr(line, '\t');
    if (tab == nullptr || pattern.compare(0, std::string::npos, line, tab - line) != 0) continue;
    // Only bare file names: the table never points outside the font folder.
    if (tab[1] == '\0' || std::strchr(tab + 1, '/') != nullptr || tab[1] == '.') continue;
    file = std::string(kFontFolder) + (tab + 1);
    index = 0;
    found = true;
  }
  std::fclose(table);
  return found;
}

// The fonts are known from the start.
void PrepareFontMatching() {}
