/*
 * Gives the folder that a path starts from, with forward slashes, or an empty string for a drive
 * path or an unknown working folder. In C:\games\x, "a" gives "C:/games/x" and "/a" gives "C:".
 */
#include "platform/system/host_folders.h"

#include <cstdlib>

#include "platform/system/windows/wide.h"

const char kPathRoot[] = "";

std::string PathBase(const char* path) {
  bool drive =
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':';
  if (drive) return std::string();
  wchar_t* cwd = _wgetcwd(nullptr, 0);
  if (cwd == nullptr) return std::string();
  std::string folder = Utf8FromWide(cwd);
  std::free(cwd);
  for (char& c : folder) c = c == '\\' ? '/' : c;
  // "\x" is the root of the working folder's drive.
  if (path[0] == '/' || path[0] == '\\') folder = folder.substr(0, folder.find('/'));
  return folder;
}
