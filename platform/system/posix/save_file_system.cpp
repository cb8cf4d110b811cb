// Saving the player's files on POSIX systems: a lock on the folder, a temporary file flushed
// to the disk and renamed over the old one, the folder flushed after.
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/quote_for_report.h"
#include "platform/system/folder_files.h"
#include "platform/system/save_file.h"

namespace {
bool WriteAll(int file, const char* text, size_t length) {
  while (length > 0) {
    ssize_t n = write(file, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// Copies the file NAME in FOLDER to the new file COPY beside it, flushed to the disk: where
// the file system has no hard links.
bool CopyFile(int folder, const char* name, const char* copy) {
  int from = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (from < 0) return false;
  int to = openat(folder, copy, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (to < 0) {
    close(from);
    return false;
  }
  char block[16384];
  bool copied = true;
  for (;;) {
    ssize_t n = read(from, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) copied = false;
    if (n <= 0) break;
    if (!WriteAll(to, block, static_cast<size_t>(n))) {
      copied = false;
      break;
    }
  }
  copied = copied && fsync(to) == 0;
  copied = close(to) == 0 && copied;
  close(from);
  if (!copied) unlinkat(folder, copy, 0);
  return copied;
}

// Holds the folder open and locked for one save. Two games saving at once take turns: the lock
// is only tried (for `waitMs` at most), since a game that waited in its frame would stand still
// while the other wrote; a game that finds it taken saves later. A game that dies holding it
// lets go with its last breath, as the system closes its files.
class LockedFolder {
 public:
  LockedFolder(const char* path, int waitMs) : fd_(open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    int locked = 0;
    for (int waited = 0;; waited += kPollMs) {
      locked = flock(fd_, LOCK_EX | LOCK_NB);
      if (locked == 0) break;
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK || waited >= waitMs) break;
      timespec pause{0, kPollMs * 1000000L};
      nanosleep(&pause, nullptr);
    }
    // A file system that keeps no locks still keeps the file: one game at a time is then the
    // player's affair.
    bool noLocksHere = errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS;
    if (locked != 0 && !noLocksHere) {
      int error = errno;
      busy_ = error == EWOULDBLOCK;
      close(fd_);
      fd_ = -1;
      errno = error;
    }
  }
  ~LockedFolder() {
    if (fd_ >= 0) close(fd_);
  }
  LockedFolder(const LockedFolder&) = delete;
  LockedFolder& operator=(const LockedFolder&) = delete;
  int fd() const { return fd_; }
  // Another game holds the lock.
  bool busy() const { return busy_; }

 private:
  static constexpr int kPollMs = 10;
  int fd_;
  bool busy_ = false;
};
}  // namespace

bool SaveFile::Locate(const char* variable, const char* fallback, const char* name) {
  const char* home = std::getenv("HOME");
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if ((home == nullptr || home[0] != '/') &&
      getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
    home = found->pw_dir;
  }
  return LocateIn(variable, std::getenv(variable), home, fallback, name);
}

bool SaveFile::WriteTemporary(int folder, const char* name, const char* text, size_t length) {
  // O_EXCL: the temporary name is never something else that was put there. One left by a game
  // that was killed with this process number is the game's own, and goes.
  int file = -1;
  for (int attempt = 0; attempt < 2 && file < 0; ++attempt) {
    file = openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file < 0 && (errno != EEXIST || unlinkat(folder, name, 0) != 0)) break;
  }
  if (file < 0) {
    SayNotKept("write", errno);
    return false;
  }
  bool written = WriteAll(file, text, length) && fsync(file) == 0;
  int error = errno;
  if (close(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    unlinkat(folder, name, 0);
    SayNotKept("write", error);
  }
  return written;
}

// The player's own file is kept as it was under a name of its own before the one rename that
// replaces it: at every moment the file's name holds the old file or the new one.
bool SaveFile::KeepOldFile(int folder) {
  char kept[kMaxPath];
  for (int n = 0; n < 1000; ++n) {
    if (n == 0)
      std::snprintf(kept, sizeof kept, "%s.damaged", name());
    else
      std::snprintf(kept, sizeof kept, "%s.damaged.%d", name(), n);
    bool done = linkat(folder, name(), folder, kept, 0) == 0;
    if (!done && errno == EEXIST) continue;
    // A file system without hard links gets a copy.
    if (!done && (errno == EPERM || errno == EXDEV || errno == EMLINK || errno == ENOTSUP ||
                  errno == ENOSYS)) {
      done = CopyFile(folder, name(), kept);
      if (!done && errno == EEXIST) continue;
    }
    if (!done) {
      SayNotKept("keep aside the earlier", errno);
      return false;
    }
    fsync(folder);
    if (messages != nullptr) {
      std::fprintf(messages, "kelvaro: the earlier %s is kept as %s/%s\n",
                   PrintablePath(path_).text, PrintablePath(folder_).text, kept);
    }
    return true;
  }
  SayNotKept("keep aside the earlier", EEXIST);
  return false;
}

bool SaveFile::SaveComposed(char* text, size_t capacity, ComposeFunction compose, void* user) {
  if (!writable || !located()) return false;
  if (int error = MakeFolders(folder_)) {
    SayNotKept("make the folder of", error);
    return false;
  }
  busy_ = false;
  LockedFolder folder(folder_, lockWaitMs);
  if (folder.busy()) return SayBusy();
  if (folder.fd() < 0) {
    SayNotKept("open the folder of", errno);
    return false;
  }
  // Never through a link, nor over anything that is not a plain file: whatever the name
  // stands for is the player's, not the game's.
  struct stat info {};
  bool exists = fstatat(folder.fd(), name(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) {
    SayNotKept("look at", errno);
    return false;
  }
  if (exists && S_ISLNK(info.st_mode)) {
    SayRefused("is a symbolic link");
    return false;
  }
  if (exists && !S_ISREG(info.st_mode)) {
    SayRefused("is not a plain file");
    return false;
  }

  size_t length = compose(user, text, capacity);
  if (length == 0) return false;

  char temporary[kMaxPath];
  std::snprintf(temporary, sizeof temporary, "%s.%d.tmp", name(), static_cast<int>(getpid()));
  if (!WriteTemporary(folder.fd(), temporary, text, length)) return false;
  if (afterStep != nullptr && !afterStep(SaveStep::TemporaryWritten)) return false;

  if (keepDamaged && exists) {
    if (!KeepOldFile(folder.fd())) {
      unlinkat(folder.fd(), temporary, 0);
      return false;
    }
    if (afterStep != nullptr && !afterStep(SaveStep::OldFileKept)) return false;
  }
  if (renameat(folder.fd(), temporary, folder.fd(), name()) != 0) {
    int error = errno;
    unlinkat(folder.fd(), temporary, 0);
    SayNotKept("write", error);
    return false;
  }
  keepDamaged = false;
  // The rename itself reaches the disk with the folder.
  fsync(folder.fd());
  if (afterStep != nullptr) afterStep(SaveStep::Replaced);
  return true;
}
