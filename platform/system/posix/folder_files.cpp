#include "platform/system/folder_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/system/host_path.h"

int CreateNewFile(const char* path) {
  return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

int OpenPlainFileToRead(const char* path, uint64_t& size) {
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    // Set after close, which may change errno itself.
    errno = EINVAL;
    return -1;
  }
  size = static_cast<uint64_t>(info.st_size);
  return fd;
}

// The end of the file is no failure: 100 bytes asked for at offset 40 of a 60-byte file give true
// with `got` 20.
bool ReadFileAt(int fd, void* bytes, size_t size, uint64_t at, size_t& got) {
  got = 0;
  while (got < size) {
    ssize_t n =
        pread(fd, static_cast<char*>(bytes) + got, size - got, static_cast<off_t>(at + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return true;
}

// May take fewer bytes than `size`; the caller goes on from the count returned.
long WriteToFile(int fd, const void* bytes, size_t size) {
  for (;;) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

int SyncFile(int fd) { return fsync(fd) == 0 ? 0 : errno; }
int CloseFile(int fd) { return close(fd) == 0 ? 0 : errno; }
int RemoveFile(const char* path) { return unlink(path) == 0 ? 0 : errno; }
bool NameIsTaken(const char* path) {
  struct stat info {};
  return lstat(path, &info) == 0;
}
int RenameFile(const char* from, const char* to) { return rename(from, to) == 0 ? 0 : errno; }

namespace {
int64_t ModifiedOf(const struct stat& info) {
  return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}
}  // namespace

int ListPlainFiles(const char* folder, PlainFileVisitor each, void* context) {
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
  if (dir == nullptr) {
    int error = errno;
    if (fd >= 0) close(fd);
    return error;
  }
  while (dirent* item = readdir(dir)) {
    struct stat info {};
    if (fstatat(fd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
      continue;
    }
    each(context, item->d_name, static_cast<uint64_t>(info.st_size), ModifiedOf(info));
  }
  closedir(dir);
  return 0;
}

bool PlainFileFacts(const char* path, uint64_t& size, int64_t& modified) {
  struct stat info {};
  if (lstat(path, &info) != 0) return false;
  if (!S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return false;
  }
  size = static_cast<uint64_t>(info.st_size);
  modified = ModifiedOf(info);
  return true;
}

bool LocalTimeOf(int64_t seconds, std::tm& out) {
  time_t when = static_cast<time_t>(seconds);
  return localtime_r(&when, &out) != nullptr;
}

int OpenToLookAt(const char* path) {
  return open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

int OpenToReplace(const char* path) {
  return open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
}

// Without O_NONBLOCK a FIFO would wait for a writer for ever.
int OpenToRead(const char* path) { return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

bool ReadFileStart(int fd, void* bytes, size_t size) {
  return pread(fd, bytes, size, 0) == static_cast<ssize_t>(size);
}

bool FolderTakesNewFiles(const char* folder) { return access(folder, W_OK | X_OK) == 0; }

int MakeFolders(const char* folder) {
  // In a buffer of its own rather than a string: the player's files are saved during play,
  // which allocates nothing.
  char partial[kHostPathCapacity];
  size_t length = std::strlen(folder);
  if (length >= sizeof partial) return ENAMETOOLONG;
  std::memcpy(partial, folder, length + 1);
  // "a/b/" is the folder "a/b"; "/" alone is the root, which is there.
  while (length > 1 && partial[length - 1] == '/') partial[--length] = '\0';
  for (size_t at = 1;; ++at) {
    if (at < length && partial[at] != '/') continue;
    // "a//b" has no empty folder to make between its slashes.
    if (at < length && partial[at - 1] == '/') continue;
    partial[at] = '\0';
    if (mkdir(partial, 0700) != 0) {
      int error = errno;
      // A folder that is there already counts whatever mkdir said (EACCES above a home, EROFS).
      // A name that is there but leads nowhere (a link to nothing) is told as what it is.
      struct stat info {};
      if (stat(partial, &info) != 0) return error == EEXIST ? errno : error;
      if (!S_ISDIR(info.st_mode)) return ENOTDIR;
    }
    if (at >= length) return 0;
    partial[at] = '/';
  }
}
