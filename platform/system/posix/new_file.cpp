#include "platform/system/new_file.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {
bool WriteAll(int fd, const void* bytes, size_t size) {
  const char* at = static_cast<const char*>(bytes);
  while (size > 0) {
    ssize_t written = write(fd, at, size);
    if (written < 0 && errno == EINTR) continue;
    // A write that takes nothing without an error would loop for ever: call it a full disk.
    if (written == 0) errno = ENOSPC;
    if (written <= 0) return false;
    at += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Gives the finished temporary file its name, only if the name is free. The rename that
// refuses to replace is atomic; file systems without it get a hard link, which refuses too;
// those without hard links get a plain rename into a name seen to be free.
int NameWithoutReplacing(const char* temporary, const char* hostPath) {
#ifdef RENAME_NOREPLACE  // C libraries without the call go straight to the link
  if (renameat2(AT_FDCWD, temporary, AT_FDCWD, hostPath, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
#endif
  if (link(temporary, hostPath) == 0) {
    unlink(temporary);
    return 0;
  }
  if (errno != EMLINK && errno != EPERM && errno != ENOSYS && errno != ENOTSUP) return errno;
  // No hard links either (the browser's file system in memory, FAT): the name is looked at
  // first, and only someone making the same name in between could lose their file.
  struct stat taken {};
  if (lstat(hostPath, &taken) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return rename(temporary, hostPath) == 0 ? 0 : errno;
}

// A new file under a hidden name of its own in `folder`, with the permissions any new file
// gets. Hidden and unlike the final name, so a scan of the folder never counts it.
int CreateTemporary(const std::string& folder, std::string& temporary) {
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = folder + ".kelvaro-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    // O_EXCL: never an existing file, and never through a link.
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}
}  // namespace

int WriteNewFile(const char* hostPath, const void* bytes, size_t size) {
  std::string path(hostPath);
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string temporary;
  int fd = CreateTemporary(folder, temporary);
  if (fd < 0) return errno;
  int error = 0;
  if (!WriteAll(fd, bytes, size)) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0) error = NameWithoutReplacing(temporary.c_str(), hostPath);
  if (error != 0) unlink(temporary.c_str());
  return error;
}

int MakeFolderIfMissing(const char* hostPath) {
  if (mkdir(hostPath, 0777) == 0) return 0;
  int error = errno;
  struct stat info {};
  if (error != EEXIST) return error;
  // A link whose folder is gone says so (ENOENT), rather than passing for something else.
  if (stat(hostPath, &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}
