// Font files for face names on the desktop: whatever fontconfig picks on this machine.
#include <fontconfig/fontconfig.h>

#include "platform/sdl/sdl_backend_internal.h"

// Resolves a fontconfig pattern to the closest installed font's file and face index, leaving both
// outputs untouched on failure.
bool MatchFontFile(const std::string& pattern, std::string& file, int& index) {
  FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
  if (wanted == nullptr) return false;
  // FcFontMatch expects both substitutions to have been applied first.
  FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, wanted, &result);
  FcPatternDestroy(wanted);
  if (match == nullptr) return false;
  FcChar8* path = nullptr;
  bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
  if (found) {
    // The path belongs to the match, so it is copied before that is destroyed.
    file = reinterpret_cast<const char*>(path);
    index = 0;
    // Without an index in the match, 0 stays.
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
  }
  FcPatternDestroy(match);
  return found;
}

void PrepareFontMatching() { FcInit(); }
