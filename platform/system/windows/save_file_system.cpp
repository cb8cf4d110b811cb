// Saving the player's files on Windows: a lock on a lock file in the folder, a temporary file
// flushed to the disk, then one MoveFileExW that replaces the old file, written through.
#include <process.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/quote_for_report.h"
#include "platform/system/folder_files.h"
#include "platform/system/save_file.h"
#include "platform/system/windows/wide.h"

namespace {
// Holds the folder's lock file locked for one save. Two games saving at once take turns: the
// lock is only tried (for `waitMs` at most), since a game that waited in its frame would stand
// still while the other wrote; a game that finds it taken saves later. A game that dies holding
// it lets go as the system closes its handles.
class LockedFolder {
 public:
  LockedFolder(const std::string& folder, int waitMs) {
    std::wstring name = WideFromUtf8(folder + "/.kelvaro-lock");
    handle_ = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
      error_ = ErrnoFromWindows(GetLastError());
      return;
    }
    for (int waited = 0;; waited += kPollMs) {
      OVERLAPPED whole{};
      if (LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                     &whole)) {
        return;
      }
      DWORD why = GetLastError();
      if (why != ERROR_LOCK_VIOLATION || waited >= waitMs) {
        busy_ = why == ERROR_LOCK_VIOLATION;
        error_ = ErrnoFromWindows(why);
        break;
      }
      Sleep(kPollMs);
    }
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  ~LockedFolder() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  LockedFolder(const LockedFolder&) = delete;
  LockedFolder& operator=(const LockedFolder&) = delete;
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Another game holds the lock.
  bool busy() const { return busy_; }
  int error() const { return error_; }

 private:
  static constexpr int kPollMs = 10;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  int error_ = 0;
  bool busy_ = false;
};

// Writes the new file whole and flushes it to the disk; 0 or the errno value of the failure.
int WriteFlushed(const std::wstring& path, const char* text, size_t length) {
  HANDLE file = INVALID_HANDLE_VALUE;
  // CREATE_NEW: the temporary name is never something else that was put there. One left by a
  // game that was killed with this process number is the game's own, and goes.
  for (int attempt = 0; attempt < 2 && file == INVALID_HANDLE_VALUE; ++attempt) {
    file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (file == INVALID_HANDLE_VALUE &&
        (GetLastError() != ERROR_FILE_EXISTS || !DeleteFileW(path.c_str()))) {
      break;
    }
  }
  if (file == INVALID_HANDLE_VALUE) return ErrnoFromWindows(GetLastError());
  bool written = true;
  while (written && length > 0) {
    DWORD done = 0;
    written = WriteFile(file, text, static_cast<DWORD>(length), &done, nullptr) && done > 0;
    text += done;
    length -= done;
  }
  written = written && FlushFileBuffers(file);
  int error = written ? 0 : ErrnoFromWindows(GetLastError());
  if (!CloseHandle(file) && error == 0) error = ErrnoFromWindows(GetLastError());
  if (error != 0) DeleteFileW(path.c_str());
  return error;
}
}  // namespace

bool SaveFile::Locate(const char* variable, const char* fallback, const char* name) {
  // Settings and spell history alike live in %APPDATA%\kelvaro, as Windows programs keep theirs.
  (void)variable;
  (void)fallback;
  std::string appData = EnvironmentUtf8(L"APPDATA");
  bool absolute = appData.size() > 2 && appData[1] == ':';
  if (absolute && SetPath((appData + "\\kelvaro").c_str(), name)) return true;
  path_[0] = '\0';
  if (messages != nullptr) {
    std::fprintf(messages, "kelvaro: APPDATA names no usable folder; %s will not be kept\n", loses);
  }
  if (!absolute) whyNotLocated_ = "APPDATA names no folder";
  toldNotKept_ = true;
  return false;
}

bool SaveFile::SaveComposed(char* text, size_t capacity, ComposeFunction compose, void* user) {
  if (!writable || !located()) return false;
  int error = MakeFolders(folder_);
  if (error != 0) {
    SayNotKept("make the folder of", error);
    return false;
  }
  busy_ = false;
  LockedFolder folder(folder_, lockWaitMs);
  if (folder.busy()) return SayBusy();
  if (!folder.held()) {
    SayNotKept("open the folder of", folder.error());
    return false;
  }
  // Never through a link, nor over anything that is not a plain file.
  std::wstring path = WideFromUtf8(path_);
  DWORD attributes = GetFileAttributesW(path.c_str());
  bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND) {
    SayNotKept("look at", ErrnoFromWindows(GetLastError()));
    return false;
  }
  if (exists && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    SayRefused("is a symbolic link");
    return false;
  }
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    SayRefused("is not a plain file");
    return false;
  }

  size_t length = compose(user, text, capacity);
  if (length == 0) return false;

  char temporaryName[kMaxPath];
  std::snprintf(temporaryName, sizeof temporaryName, "%s.%d.tmp", path_, _getpid());
  std::wstring temporary = WideFromUtf8(temporaryName);
  error = WriteFlushed(temporary, text, length);
  if (error != 0) {
    SayNotKept("write", error);
    return false;
  }
  if (afterStep != nullptr && !afterStep(SaveStep::TemporaryWritten)) return false;

  if (keepDamaged && exists) {
    // The player's own file is kept as it was under a name of its own before it is replaced.
    bool kept = false;
    char keptName[kMaxPath];
    for (int n = 0; n < 1000 && !kept; ++n) {
      if (n == 0)
        std::snprintf(keptName, sizeof keptName, "%s.damaged", path_);
      else
        std::snprintf(keptName, sizeof keptName, "%s.damaged.%d", path_, n);
      // A copy, since a hard link would share the replaced file's later fate on FAT too.
      kept = CopyFileW(path.c_str(), WideFromUtf8(keptName).c_str(), TRUE);
      if (!kept && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (!kept) {
      SayNotKept("keep aside the earlier", ErrnoFromWindows(GetLastError()));
      DeleteFileW(temporary.c_str());
      return false;
    }
    if (messages != nullptr) {
      std::fprintf(messages, "kelvaro: the earlier %s is kept as %s\n", PrintablePath(path_).text,
                   PrintablePath(keptName).text);
    }
    if (afterStep != nullptr && !afterStep(SaveStep::OldFileKept)) return false;
  }
  if (!MoveFileExW(temporary.c_str(), path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = ErrnoFromWindows(GetLastError());
    DeleteFileW(temporary.c_str());
    SayNotKept("write", error);
    return false;
  }
  keepDamaged = false;
  if (afterStep != nullptr) afterStep(SaveStep::Replaced);
  return true;
}
