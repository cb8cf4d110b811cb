/*
 * Opens recordings and probes files and folders through single POSIX calls, keeping no state.
 */
#include "platform/system/recording_files.h"

#include <fcntl.h>
#include <unistd.h>

int OpenToLookAt(const char* path) {
  return open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// No O_TRUNC: opening leaves an existing file's old bytes in place.
int OpenToReplace(const char* path) {
  return open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
}

// Without O_NONBLOCK a FIFO would wait for a writer for ever.
int OpenToRead(const char* path) { return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

// pread leaves the descriptor's own offset unmoved.
bool ReadFileStart(int fd, void* bytes, size_t size) {
  return pread(fd, bytes, size, 0) == static_cast<ssize_t>(size);
}

// Making an entry needs search permission too, hence X_OK.
bool FolderTakesNewFiles(const char* folder) { return access(folder, W_OK | X_OK) == 0; }
