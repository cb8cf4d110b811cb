/*
 * Gives the game its file and folder calls on Windows, taking UTF-8 paths and widening them for
 * the system. The openers return a C library descriptor, opened in binary so that no byte is
 * translated, which the reading, writing and flushing calls use until CloseFile ends it. Failures
 * are told in two ways: the openers, PlainFileFacts and FolderTakesNewFiles leave the reason in
 * errno, while removing, renaming, listing and making folders return an errno value, 0 for
 * success.
 */
#include "platform/system/folder_files.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/system/windows/wide.h"

namespace {
// A link is a reparse point here: the game opens none of the player's files through one.
bool IsLink(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  // A path that is not there counts as no link, so the open that follows reports its own error.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}
}  // namespace

// _O_EXCL makes this fail with EEXIST when the name exists, so an earlier file is never opened for
// writing here.
int CreateNewFile(const char* path) {
  return _wopen(WideFromUtf8(path).c_str(),
                _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

int OpenPlainFileToRead(const char* path, uint64_t& size) {
  std::wstring wide = WideFromUtf8(path);
  if (IsLink(wide)) {
    errno = EINVAL;
    return -1;
  }
  int fd = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return -1;
  struct _stat64 info {};
  if (_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
    _close(fd);
    // Set after _close, which may itself change errno.
    errno = EINVAL;
    return -1;
  }
  size = static_cast<uint64_t>(info.st_size);
  return fd;
}

// Loops because _read may give fewer bytes than asked. The end of the file is no failure: 10 bytes
// wanted at 95 of a 100-byte file return true with `got` 5, so the caller must compare `got` with
// `size`. The descriptor's own position moves, so calls sharing one must not overlap.
bool ReadFileAt(int fd, void* bytes, size_t size, uint64_t at, size_t& got) {
  got = 0;
  if (_lseeki64(fd, static_cast<long long>(at), SEEK_SET) < 0) return false;
  while (got < size) {
    int n = _read(fd, static_cast<char*>(bytes) + got, static_cast<unsigned>(size - got));
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return true;
}

// A single _write, which may take fewer bytes than `size`: the result is the count written, or -1.
long WriteToFile(int fd, const void* bytes, size_t size) {
  return _write(fd, bytes, static_cast<unsigned>(size));
}

int SyncFile(int fd) { return _commit(fd) == 0 ? 0 : errno; }
int CloseFile(int fd) { return _close(fd) == 0 ? 0 : errno; }

int RemoveFile(const char* path) {
  if (DeleteFileW(WideFromUtf8(path).c_str())) return 0;
  return ErrnoFromWindows(GetLastError());
}

// Looks at the name itself, so a folder counts, and so does a link whose target is gone.
bool NameIsTaken(const char* path) {
  return GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Without MOVEFILE_COPY_ALLOWED a move of a file to another volume fails rather than becoming a
// copy.
int RenameFile(const char* from, const char* to) {
  if (MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return 0;
  }
  return ErrnoFromWindows(GetLastError());
}

namespace {
// A file time (100 ns since 1601) as nanoseconds since 1970.
int64_t NanosecondsSince1970(const FILETIME& time) {
  int64_t ticks =
      static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  // 116444736010000000 ticks are 10000000 past 1970, which times 100 is one second in nanoseconds.
  return (ticks - 116444736000000000LL) * 100;
}
}  // namespace

int ListPlainFiles(const char* folder, PlainFileVisitor each, void* context) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(WideFromUtf8(std::string(folder) + "/*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : ErrnoFromWindows(error);
  }
  do {
    // `continue` goes to the loop's condition, so the search still moves on; "." and ".." drop out
    // here as folders.
    if (found.dwFileAttributes &
        (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) {
      continue;
    }
    uint64_t size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    // The visitor gets the bare name in a temporary string that ends with the call, so it must
    // copy what it keeps.
    each(context, Utf8FromWide(found.cFileName).c_str(), size,
         NanosecondsSince1970(found.ftLastWriteTime));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return 0;
}

bool PlainFileFacts(const char* path, uint64_t& size, int64_t& modified) {
  WIN32_FILE_ATTRIBUTE_DATA facts{};
  if (!GetFileAttributesExW(WideFromUtf8(path).c_str(), GetFileExInfoStandard, &facts)) {
    errno = ErrnoFromWindows(GetLastError());
    return false;
  }
  if (facts.dwFileAttributes &
      (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) {
    errno = EINVAL;
    return false;
  }
  size = (static_cast<uint64_t>(facts.nFileSizeHigh) << 32) | facts.nFileSizeLow;
  modified = NanosecondsSince1970(facts.ftLastWriteTime);
  return true;
}

bool LocalTimeOf(int64_t seconds, std::tm& out) {
  __time64_t when = seconds;
  return _localtime64_s(&out, &when) == 0;
}

// Windows has no FIFOs to wait on, and opens a link's target as any program does.
int OpenToLookAt(const char* path) {
  return _wopen(WideFromUtf8(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

// There is no _O_TRUNC: a file already there opens with its old bytes in place.
int OpenToReplace(const char* path) {
  return _wopen(WideFromUtf8(path).c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
}

int OpenToRead(const char* path) { return OpenToLookAt(path); }

bool ReadFileStart(int fd, void* bytes, size_t size) {
  long long at = _telli64(fd);
  bool read = _lseeki64(fd, 0, SEEK_SET) == 0 &&
              _read(fd, bytes, static_cast<unsigned>(size)) == static_cast<int>(size);
  // Put back whether or not the read worked, so a caller in the middle of the file goes on from
  // there.
  _lseeki64(fd, at, SEEK_SET);
  return read;
}

// Write access to a folder shows only by making something there.
bool FolderTakesNewFiles(const char* folder) {
  std::wstring probe = WideFromUtf8(std::string(folder) + "/.kelvaro-write-test");
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    errno = ErrnoFromWindows(GetLastError());
    return false;
  }
  // Closing the handle is what deletes the probe.
  CloseHandle(file);
  return true;
}

int MakeFolders(const char* folder) {
  std::wstring path = WideFromUtf8(folder);
  auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  while (path.size() > 1 && separator(path.back())) path.pop_back();
  // The root is no folder to make: "C:\", "\" or "\\server\share\" (and so "\\?\C:\").
  size_t start = 0;
  // Steps over the server and the share: "\\server\share\a" gives `start` 15, the index of "a".
  if (path.size() >= 2 && separator(path[0]) && separator(path[1])) {
    start = 2;
    for (int part = 0; part < 2 && start < path.size(); ++part) {
      size_t end = path.find_first_of(L"\\/", start);
      start = end == std::wstring::npos ? path.size() : end + 1;
    }
  } else if (path.size() >= 2 && path[1] == L':') {
    start = path.size() > 2 && separator(path[2]) ? 3 : 2;
  } else if (!path.empty() && separator(path[0])) {
    start = 1;
  }
  // Makes each parent before its child: "C:\games\x" starts at 3, makes "C:\games", then, with no
  // separator left, the whole path.
  for (size_t at = path.find_first_of(L"\\/", start);; at = path.find_first_of(L"\\/", at + 1)) {
    // "a\\b" has no empty folder to make between its separators.
    if (at != std::wstring::npos && (at == start || separator(path[at - 1]))) continue;
    std::wstring partial = path.substr(0, at);
    if (!CreateDirectoryW(partial.c_str(), nullptr)) {
      // Kept before GetFileAttributesW, which can overwrite the last error.
      DWORD code = GetLastError();
      // A folder that is there already counts whatever the system said of making it.
      DWORD attributes = GetFileAttributesW(partial.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) return ErrnoFromWindows(code);
      if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ENOTDIR;
    }
    if (at == std::wstring::npos) return 0;
  }
}
