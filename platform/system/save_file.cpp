// The parts of saving the player's files that every system shares: where they go and what is
// said when they cannot be kept. The system's own part is platform/system/*/save_file_system.cpp.
#include "platform/system/save_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/quote_for_report.h"
#include "platform/system/folder_files.h"
#include "platform/system/processes.h"

bool SaveFile::LocateIn(const char* variable, const char* base, const char* home,
                        const char* fallback, const char* name) {
  // Relative paths in these variables are to be ignored, as if unset.
  char folder[kMaxPath];
  int length = 0;
  if (base != nullptr && base[0] == '/') {
    length = std::snprintf(folder, sizeof folder, "%s/kelvaro", base);
  } else if (home != nullptr && home[0] == '/') {
    length = std::snprintf(folder, sizeof folder, "%s/%s/kelvaro", home, fallback);
  } else {
    path_[0] = '\0';
    whyNotLocated_ = "no home folder";
    if (messages != nullptr) {
      std::fprintf(messages, "kelvaro: neither %s nor HOME names a folder; %s will not be kept\n",
                   variable, loses);
    }
    toldNotKept_ = true;
    return false;
  }
  // A path is never cut to fit: one cut short would name another folder.
  if (length >= 0 && length < kMaxPath && SetPath(folder, name)) return true;
  path_[0] = '\0';
  whyNotLocated_ = "the path is too long";
  if (messages != nullptr) {
    std::fprintf(messages,
                 "kelvaro: the folder %s names is too long a path (%d bytes at most); %s will "
                 "not be kept\n",
                 base != nullptr && base[0] == '/' ? variable : "HOME", kMaxPath - 64, loses);
  }
  toldNotKept_ = true;
  return false;
}

// The separator the system's own paths use: the player reads the path in messages and --info.
#ifdef _WIN32
constexpr char kPathSeparator[] = "\\";
#else
constexpr char kPathSeparator[] = "/";
#endif

bool SaveFile::SetPath(const char* folder, const char* name) {
  int n = std::snprintf(folder_, sizeof folder_, "%s", folder);
  int m = std::snprintf(path_, sizeof path_, "%s%s%s", folder, kPathSeparator, name);
  // Room is left for the ".damaged.N" and temporary names beside it.
  if (n <= 0 || m <= 0 || m + 64 >= kMaxPath || std::strchr(name, '/') != nullptr) {
    folder_[0] = path_[0] = '\0';
    nameStart_ = 0;
    whyNotLocated_ = "the path is too long";
    return false;
  }
  nameStart_ = n + 1;
  return true;
}

void SaveFile::SayNotKept(const char* what, int error) {
  if (toldNotKept_) return;
  toldNotKept_ = true;
  if (messages != nullptr) {
    std::fprintf(messages, "kelvaro: cannot %s %s (%s); %s will not be kept\n", what,
                 PrintablePath(path_).text, std::strerror(error), loses);
  }
}

void SaveFile::SayRefused(const char* why) {
  if (toldNotKept_) return;
  toldNotKept_ = true;
  if (messages != nullptr) {
    std::fprintf(messages,
                 "kelvaro: %s %s; the game does not write through it or replace it, so %s will "
                 "not be kept\n",
                 PrintablePath(path_).text, why, loses);
  }
}

bool SaveFile::SayBusy() {
  busy_ = true;
  // In play the save comes again later; as the program ends there is no later.
  if (lockWaitMs > 0 && !toldNotKept_ && messages != nullptr) {
    std::fprintf(messages,
                 "kelvaro: another game kept the folder of %s locked for %d seconds; %s will not "
                 "be kept\n",
                 PrintablePath(path_).text, lockWaitMs / 1000, loses);
    toldNotKept_ = true;
  }
  return false;
}

bool SaveFile::LeftByGoneGame(const char* fileName) const {
  if (!located()) return false;
  size_t nameLength = std::strlen(name());
  if (std::strncmp(fileName, name(), nameLength) != 0 || fileName[nameLength] != '.') return false;
  const char* number = fileName + nameLength + 1;
  char* end = nullptr;
  errno = 0;
  long pid = std::strtol(number, &end, 10);
  if (end == number || *number < '0' || *number > '9' || errno != 0 ||
      std::strcmp(end, ".tmp") != 0) {
    return false;
  }
  return ProcessIsGone(pid);
}

void SaveFile::ClearGoneTemporaries() const {
  if (!located()) return;
  ListPlainFiles(
      folder_,
      [](void* context, const char* fileName, uint64_t, int64_t) {
        const SaveFile& file = *static_cast<const SaveFile*>(context);
        if (!file.LeftByGoneGame(fileName)) return;
        char path[kMaxPath + 256];
        std::snprintf(path, sizeof path, "%s%s%s", file.folder_, kPathSeparator, fileName);
        RemoveFile(path);
      },
      const_cast<SaveFile*>(this));
}
