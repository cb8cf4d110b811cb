// The operating system's wildcard search over a folder's file names.
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/platform.h"

namespace {
bool MatchesWildcard(const char* pattern, const char* name) {
  if (*pattern == '\0') return *name == '\0';
  if (*pattern == '*') {
    // The star tries each tail of the name, the empty one included: "*.dat" matches "a.dat" once
    // the tail is ".dat", and "a*" matches "a".
    for (const char* rest = name;; ++rest) {
      if (MatchesWildcard(pattern + 1, rest)) return true;
      if (*rest == '\0') return false;
    }
  }
  if (*name == '\0') return false;
  // Characters are compared exactly, so case matters.
  if (*pattern != '?' && *pattern != *name) return false;
  return MatchesWildcard(pattern + 1, name + 1);
}
}  // namespace

void FindFiles(const char* folder, const char* pattern, void (*visit)(const char* name, void* user),
               void* user) {
  char hostFolder[1024];
  ToHostPath(folder, hostFolder, sizeof hostFolder);
  std::error_code error;
  std::filesystem::directory_iterator it(hostFolder[0] ? hostFolder : ".", error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    // A failed type check skips only this entry, because a successful increment clears the error
    // again.
    if (!it->is_regular_file(error)) continue;
    std::string name = it->path().filename().string();
    // The name lives only for this pass, so a visitor that keeps it must copy it.
    if (MatchesWildcard(pattern, name.c_str())) visit(name.c_str(), user);
  }
}
