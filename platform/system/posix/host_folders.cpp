/*
 * Gives the working folder for a relative path, an empty string for a rooted one or when getcwd
 * fails.
 */
#include "platform/system/host_folders.h"

#include <unistd.h>

const char kPathRoot[] = "/";

std::string PathBase(const char* path) {
  if (path[0] == '/' || path[0] == '\\') return std::string();
  char cwd[4096];
  return getcwd(cwd, sizeof cwd) == nullptr ? std::string() : std::string(cwd);
}
