/*
 * Creates files that appear under their final name only when complete, and never over an existing
 * name. WriteNewFile fills a temporary file through WriteAll, closes it and moves it into place; a
 * failure on the way deletes the temporary file and returns an errno value. MakeFolderIfMissing
 * reports in the same way.
 */
#include "platform/system/new_file.h"

#include <process.h>

#include <cerrno>
#include <string>

#include "platform/system/windows/wide.h"

namespace {
bool WriteAll(HANDLE file, const void* bytes, size_t size) {
  const char* at = static_cast<const char*>(bytes);
  while (size > 0) {
    // WriteFile takes a 32-bit count, so big data goes in pieces of at most 1 GiB: 2.5 GiB needs
    // at least three writes.
    DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, at, chunk, &written, nullptr)) return false;
    // A write that takes nothing without an error would loop for ever: call it a full disk.
    if (written == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    at += written;
    size -= written;
  }
  return true;
}
}  // namespace

int WriteNewFile(const char* hostPath, const void* bytes, size_t size) {
  std::string path(hostPath);
  size_t slash = path.find_last_of("/\\");
  // The slash stays on, so the temporary file lands beside the final one and the move is a plain
  // rename.
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  // Written under a name of its own first, so that the final name never holds half a file.
  static unsigned serial = 0;
  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  // Each try takes the next serial, which steps past names already taken; any other error ends the
  // search at once.
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = WideFromUtf8(folder + ".kelvaro-" + std::to_string(_getpid()) + "-" +
                             std::to_string(++serial));
    file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
      return ErrnoFromWindows(GetLastError());
    }
  }
  if (file == INVALID_HANDLE_VALUE) return EEXIST;
  int error = 0;
  if (!WriteAll(file, bytes, size)) error = ErrnoFromWindows(GetLastError());
  // Closed before the move, since the handle shares the file with nobody. An earlier write error
  // is the one reported.
  if (!CloseHandle(file) && error == 0) error = ErrnoFromWindows(GetLastError());
  // Without MOVEFILE_REPLACE_EXISTING the move refuses a name that is taken.
  if (error == 0 &&
      !MoveFileExW(temporary.c_str(), WideFromUtf8(path).c_str(), MOVEFILE_WRITE_THROUGH)) {
    error = ErrnoFromWindows(GetLastError());
  }
  if (error != 0) DeleteFileW(temporary.c_str());
  return error;
}

int MakeFolderIfMissing(const char* hostPath) {
  std::wstring folder = WideFromUtf8(hostPath);
  if (CreateDirectoryW(folder.c_str(), nullptr)) return 0;
  DWORD code = GetLastError();
  if (code != ERROR_ALREADY_EXISTS) return ErrnoFromWindows(code);
  // The taken name may belong to a file, so only a folder counts as success.
  DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0
                                                                                          : ENOTDIR;
}
