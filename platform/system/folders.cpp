// The operating system's folders: the wildcard search over a folder's names, making a folder.
#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "platform/system/files.h"
#include "platform/system/host_path.h"
#include "platform/system/new_file.h"
#include "platform/system/path_text.h"

namespace {
// Works by recursion on the rest of both strings and must use up the whole name. A star tries each
// tail of the name, the empty one included: "*.tga" against "a.tga" fails at "a.tga", then matches
// at ".tga". Bytes are compared, so case counts and "?" takes one byte, not one UTF-8 letter.
bool MatchesWildcard(const char* pattern, const char* name) {
  if (*pattern == '\0') return *name == '\0';
  if (*pattern == '*') {
    for (const char* rest = name;; ++rest) {
      if (MatchesWildcard(pattern + 1, rest)) return true;
      if (*rest == '\0') return false;
    }
  }
  // Must come before the "?" test, or "?" would match the terminator and the next call would read
  // past the name.
  if (*name == '\0') return false;
  if (*pattern != '?' && *pattern != *name) return false;
  return MatchesWildcard(pattern + 1, name + 1);
}
}  // namespace

void FindFilesInHostFolder(const char* hostFolder, const char* pattern,
                           void (*visit)(const char* name, void* user), void* user) {
  // With an error code the iterator reports failure instead of throwing: a folder that cannot be
  // opened gives no visits, and a failure midway ends the search.
  std::error_code error;
  std::filesystem::directory_iterator it(PathFromText(hostFolder[0] ? hostFolder : "."), error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    // The text lives for one turn of the loop, so a visitor must copy a name it wants to keep.
    std::string name = PathText(it->path().filename());
    if (MatchesWildcard(pattern, name.c_str())) visit(name.c_str(), user);
  }
}

int MakeHostFolder(const char* hostFolder, int* error) {
  int cause = MakeFolderIfMissing(hostFolder);
  if (cause == 0) return 0;
  // Written on failure only, so the caller looks at it after a -1.
  if (error != nullptr) *error = cause;
  return -1;
}

void FindFiles(const char* folder, const char* pattern, void (*visit)(const char* name, void* user),
               void* user) {
  char hostFolder[kHostPathCapacity];
  // A folder path that does not fit ends the search with no visits and no report.
  if (ToHostPath(folder, hostFolder, sizeof hostFolder)) {
    FindFilesInHostFolder(hostFolder, pattern, visit, user);
  }
}

int MakeFolder(const char* folder, int* error) {
  char hostFolder[kHostPathCapacity];
  if (!ToHostPath(folder, hostFolder, sizeof hostFolder)) {
    if (error != nullptr) *error = ENAMETOOLONG;
    return -1;
  }
  return MakeHostFolder(hostFolder, error);
}
