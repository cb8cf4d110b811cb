#include "app/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {
constexpr char kPrefix[] = "zelvor";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;
// Longer runs of digits than this cannot be numbers we wrote; they are left out of the scan.
constexpr size_t kMaxDigits = 18;
// The largest number a name can carry: kMaxDigits nines. Past it nothing is saved, rather than
// write under a name that the scan would not see and so hand out again.
constexpr long long kLargestNumber = 999'999'999'999'999'999;
// Names taken between the scan and the save (another copy of the game, a file put there by
// hand) are passed over, a few times at most.
constexpr int kAttempts = 16;
// Longer paths than the system takes are refused by it; one is never cut to fit.
constexpr size_t kMaxPath = 4096;

std::string gFolder = "snapshot";

// The number a screenshot's name carries. A name of three characters between the prefix and
// ".bmp" reads them by their character codes, as the first releases did; a longer name (from
// 1000 on) reads all its digits.
void NoteNumber(const char* name, void* user) {
  long long& highest = *static_cast<long long*>(user);
  const char* extension = std::strstr(name, ".bmp");
  if (extension == nullptr || std::strncmp(name, kPrefix, kPrefixLength) != 0) return;
  const char* number = name + kPrefixLength;
  if (extension < number) return;
  size_t length = static_cast<size_t>(extension - number);
  long long n = 0;
  if (length == 3) {
    n = (number[0] - '0') * 100 + (number[1] - '0') * 10 + (number[2] - '0');
  } else if (length > 3 && length <= kMaxDigits) {
    for (size_t i = 0; i < length; ++i) {
      if (number[i] < '0' || number[i] > '9') return;
      n = n * 10 + (number[i] - '0');
    }
  } else {
    return;
  }
  if (n > highest) highest = n;
}
}  // namespace

void SetScreenshotFolder(const char* folder) { gFolder = folder; }

const char* ScreenshotFolder() { return gFolder.c_str(); }

bool TakeScreenshot(char* savedName, size_t size) {
  // A screenshot that cannot be saved costs one line on standard error; the game plays on.
  int error = 0;
  if (MakeHostFolder(gFolder.c_str(), &error) != 0) {
    std::fprintf(stderr, "kelvaro: screenshot not saved: cannot make the folder \"%s\": %s\n",
                 gFolder.c_str(), std::strerror(error));
    return false;
  }
  // Numbering goes on from the highest number in the folder, so nothing is ever overwritten;
  // folders and links count, as they hold their names.
  long long highest = 0;
  FindFilesInHostFolder(gFolder.c_str(), "zelvor*.bmp", NoteNumber, &highest);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (highest >= kLargestNumber) {
      std::fprintf(stderr,
                   "kelvaro: screenshot not saved: \"%s\" holds number %lld, the largest a "
                   "screenshot's name can carry\n",
                   gFolder.c_str(), highest);
      return false;
    }
    long long number = highest + 1;
    // The host's own separator: the folder is a path of the system's, not one of the game's.
    char path[kMaxPath];
    int length = std::snprintf(path, sizeof path, "%s/zelvor%03lld.bmp", gFolder.c_str(), number);
    if (length < 0 || static_cast<size_t>(length) >= sizeof path) {
      error = ENAMETOOLONG;
    } else if (SaveScreenBitmapToHostPath(0, 0, kCanvasWidth, kCanvasHeight, path, &error) == 0) {
      if (savedName != nullptr && size > 0)
        std::snprintf(savedName, size, "zelvor%03lld.bmp", number);
      return true;
    }
    if (error != EEXIST) {
      std::fprintf(stderr, "kelvaro: screenshot %s/zelvor%03lld.bmp not saved: %s\n",
                   gFolder.c_str(), number, std::strerror(error));
      return false;
    }
    highest = number;
  }
  std::fprintf(stderr, "kelvaro: screenshot not saved: the next %d names in \"%s\" are taken\n",
               kAttempts, gFolder.c_str());
  return false;
}

void ScreenshotNote::Saved(const char* name) {
  // Made at the first screenshot rather than at start-up: most runs never take one.
  if (font_ < 0) font_ = CreateFontToHandle("Georgia", 13, 4, kFontTypeAntialiasedEdge);
  std::snprintf(text_, sizeof text_, "Saved %s", name);
  framesLeft_ = kFrames;
}

void ScreenshotNote::Draw() {
  if (framesLeft_ <= 0) return;
  --framesLeft_;
  constexpr int kLeft = 4, kTop = 4, kPadding = 4, kHeight = 21;
  int width = MeasureTextWithFont(text_, static_cast<int>(std::strlen(text_)), font_);
  SetBlend(kBlendNone, 255);
  FillBox(kLeft, kTop, kLeft + width + 2 * kPadding, kTop + kHeight, PackColor(10, 15, 41), 1);
  FillBox(kLeft, kTop, kLeft + width + 2 * kPadding, kTop + kHeight, PackColor(90, 106, 168), 0);
  DrawTextWithFont(kLeft + kPadding, kTop + 3, text_, PackColor(255, 226, 154), font_, 0);
}
