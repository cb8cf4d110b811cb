/*
 * Opens C streams and sorts paths by errno value: 0 for a plain file, links followed, EISDIR for a
 * folder.
 */
#include "platform/system/file_stream.h"

#include <sys/stat.h>

#include <cerrno>

std::FILE* OpenFileStream(const char* path, const char* mode) { return std::fopen(path, mode); }

int CheckPlainFile(const char* path) {
  struct stat info {};
  if (stat(path, &info) != 0) return errno;
  if (S_ISREG(info.st_mode)) return 0;
  return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
}
