#include "core/save_file.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
// Makes FOLDER and any missing folder above it, private to the player as the base-folder
// convention asks.
bool MakeFolders(const char* folder) {
  char partial[SaveFile::kMaxPath];
  std::snprintf(partial, sizeof partial, "%s", folder);
  for (char* slash = std::strchr(partial + 1, '/');; slash = std::strchr(slash + 1, '/')) {
    if (slash != nullptr) *slash = '\0';
    if (mkdir(partial, 0700) != 0 && errno != EEXIST) return false;
    if (slash == nullptr) break;
    *slash = '/';
  }
  return true;
}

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

bool SaveFile::LocateIn(const char* variable, const char* base, const char* home,
                        const char* fallback, const char* name) {
  // Relative paths in these variables are to be ignored, as if unset.
  char folder[kMaxPath];
  if (base != nullptr && base[0] == '/') {
    std::snprintf(folder, sizeof folder, "%s/kelvaro", base);
  } else if (home != nullptr && home[0] == '/') {
    std::snprintf(folder, sizeof folder, "%s/%s/kelvaro", home, fallback);
  } else {
    path_[0] = '\0';
    if (messages != nullptr) {
      std::fprintf(messages, "kelvaro: neither %s nor HOME names a folder; %s will not be kept\n",
                   variable, loses);
    }
    toldNotKept_ = true;
    return false;
  }
  return SetPath(folder, name);
}

bool SaveFile::SetPath(const char* folder, const char* name) {
  int n = std::snprintf(folder_, sizeof folder_, "%s", folder);
  int m = std::snprintf(path_, sizeof path_, "%s/%s", folder, name);
  // Room is left for the ".damaged" and temporary names beside it.
  if (n <= 0 || m <= 0 || m + 32 >= kMaxPath) {
    folder_[0] = path_[0] = '\0';
    return false;
  }
  return true;
}

void SaveFile::SayNotKept(const char* what, int error) {
  if (toldNotKept_) return;
  toldNotKept_ = true;
  if (messages != nullptr) {
    std::fprintf(messages, "kelvaro: cannot %s %s (%s); %s will not be kept\n", what, path_,
                 std::strerror(error), loses);
  }
}

bool SaveFile::Write(const char* text, size_t length) {
  if (!writable || !located()) return false;
  if (!MakeFolders(folder_)) {
    SayNotKept("make the folder of", errno);
    return false;
  }
  // A file that is a link to the player's own copy elsewhere stays a link: the new file
  // replaces the one it points to.
  char target[PATH_MAX];
  struct stat info {};
  if (lstat(path_, &info) != 0 || !S_ISLNK(info.st_mode) || realpath(path_, target) == nullptr) {
    std::snprintf(target, sizeof target, "%s", path_);
  }
  // The temporary name carries the process number: two games running at once never write
  // into each other's temporary file.
  char temporary[PATH_MAX + 32];
  std::snprintf(temporary, sizeof temporary, "%s.%d.tmp", target, static_cast<int>(getpid()));
  int file = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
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
    unlink(temporary);
    SayNotKept("write", error);
    return false;
  }
  if (keepDamaged) {
    char damaged[PATH_MAX + 32];
    std::snprintf(damaged, sizeof damaged, "%s.damaged", target);
    if (rename(target, damaged) == 0 && messages != nullptr) {
      std::fprintf(messages, "kelvaro: the earlier %s is kept as %s\n", target, damaged);
    }
    keepDamaged = false;
  }
  if (rename(temporary, target) != 0) {
    error = errno;
    unlink(temporary);
    SayNotKept("write", error);
    return false;
  }
  // The rename itself reaches the disk with the folder.
  int folder = open(folder_, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}
