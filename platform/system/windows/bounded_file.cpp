#include "platform/system/bounded_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/system/windows/wide.h"

// Windows has no FIFOs to wait on; a folder or a device is still refused.
BoundedFile::BoundedFile(const char* path, size_t maxBytes)
    : fd_(_wopen(WideFromUtf8(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT)) {
  if (fd_ < 0) {
    error = errno;
    // A folder refuses to open as a file here, where POSIX opens it and fstat tells.
    struct _stat64 info {};
    if (error == EACCES && _wstat64(WideFromUtf8(path).c_str(), &info) == 0 &&
        (info.st_mode & _S_IFMT) == _S_IFDIR) {
      status = Status::NotAFile;
    }
    return;
  }
  struct _stat64 info {};
  if (_fstat64(fd_, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
    status = Status::NotAFile;
    return;
  }
  size = static_cast<size_t>(info.st_size);
  status = size > maxBytes ? Status::TooLarge : Status::Open;
}

BoundedFile::~BoundedFile() {
  if (fd_ >= 0) _close(fd_);
}

size_t BoundedFile::ReadAll(char* into) {
  if (status != Status::Open) return 0;
  size_t got = 0;
  while (got < size) {
    size_t want = size - got > (1u << 30) ? (1u << 30) : size - got;
    int n = _read(fd_, into + got, static_cast<unsigned>(want));
    if (n < 0) error = errno;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}
