#include "platform/system/recording_files.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <string>

#include "platform/system/windows/wide.h"

// Windows has no FIFOs to wait on, and opens a link's target as any program does.
int OpenToLookAt(const char* path) {
  return _wopen(WideFromUtf8(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int OpenToReplace(const char* path) {
  return _wopen(WideFromUtf8(path).c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
}

int OpenToRead(const char* path) { return OpenToLookAt(path); }

bool ReadFileStart(int fd, void* bytes, size_t size) {
  long long at = _telli64(fd);
  bool read = _lseeki64(fd, 0, SEEK_SET) == 0 &&
              _read(fd, bytes, static_cast<unsigned>(size)) == static_cast<int>(size);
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
  CloseHandle(file);
  return true;
}
