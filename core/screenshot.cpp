#include "core/screenshot.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {
constexpr char kPrefix[] = "zelvor";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;
// Longer runs of digits than this cannot be numbers we wrote; they are left out of the scan.
constexpr size_t kMaxDigits = 18;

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

void TakeScreenshot() {
  // Numbering goes on from the highest number in the folder, so nothing is ever overwritten.
  // A missing folder finds nothing, and the save then fails without a word.
  long long highest = 0;
  FindFiles(gFolder.c_str(), "zelvor*.bmp", NoteNumber, &highest);
  char path[4096 + 32];
  std::snprintf(path, sizeof path, "%s\\zelvor%03lld.bmp", gFolder.c_str(), highest + 1);
  SaveScreenBitmap(0, 0, 640, 480, path);
}
