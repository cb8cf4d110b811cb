#include "platform/system/file_stream.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/system/files.h"
#include "platform/system/windows/wide.h"

namespace {
// The C library opens at most 512 streams unless asked for more; the game alone may hold
// kMaxOpenFiles files and as many archives at once, besides its own.
constexpr int kStreamsWanted = 2 * kMaxOpenFiles + 64;

bool RaiseStreamLimit() { return _setmaxstdio(kStreamsWanted) == kStreamsWanted; }
}  // namespace

// The C library reads a narrow name in the local code page, which cannot spell every name:
// the wide call takes them all.
std::FILE* OpenFileStream(const char* path, const char* mode) {
  static const bool raised = RaiseStreamLimit();
  (void)raised;
  return _wfopen(WideFromUtf8(path).c_str(), WideFromUtf8(mode).c_str());
}

int CheckPlainFile(const char* path) {
  struct _stat64 info {};
  if (_wstat64(WideFromUtf8(path).c_str(), &info) != 0) return errno;
  if ((info.st_mode & _S_IFMT) == _S_IFREG) return 0;
  return (info.st_mode & _S_IFMT) == _S_IFDIR ? EISDIR : EINVAL;
}
