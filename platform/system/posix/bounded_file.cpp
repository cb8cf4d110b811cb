/*
 * Opens a file and settles its size and status in the constructor, so that a caller can size its
 * buffer before ReadAll fills it; ReadAll reads only under Status::Open.
 */
#include "platform/system/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; fstat then refuses it.
BoundedFile::BoundedFile(const char* path, size_t maxBytes)
    : fd_(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
  if (fd_ < 0) {
    error = errno;
    return;
  }
  struct stat info {};
  if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    status = Status::NotAFile;
    return;
  }
  size = static_cast<size_t>(info.st_size);
  status = size > maxBytes ? Status::TooLarge : Status::Open;
}

BoundedFile::~BoundedFile() {
  if (fd_ >= 0) close(fd_);
}

size_t BoundedFile::ReadAll(char* into) {
  if (status != Status::Open) return 0;
  size_t got = 0;
  while (got < size) {
    ssize_t n = read(fd_, into + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}
