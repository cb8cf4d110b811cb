#include <windows.h>

#include <cerrno>
#include <cstring>

#include "iconv.h"
#include "platform/shift_jis.h"

namespace {
int gConverter;  // its address is the one converter there is

size_t Utf8(wchar_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xc0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3f));
    return 2;
  }
  out[0] = static_cast<char>(0xe0 | (c >> 12));
  out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
  out[2] = static_cast<char>(0x80 | (c & 0x3f));
  return 3;
}
}  // namespace

iconv_t iconv_open(const char* to, const char* from) {
  if (std::strcmp(to, "UTF-8") == 0 &&
      (std::strcmp(from, "CP932") == 0 || std::strcmp(from, "SHIFT_JIS") == 0)) {
    return &gConverter;
  }
  errno = EINVAL;
  return reinterpret_cast<iconv_t>(-1);
}

size_t iconv(iconv_t, char** in, size_t* inLeft, char** out, size_t* outLeft) {
  // No state between calls: a call to reset it has nothing to do.
  if (in == nullptr || *in == nullptr) return 0;
  while (*inLeft > 0) {
    auto lead = static_cast<unsigned char>(**in);
    size_t length = IsShiftJisLeadByte(lead) ? 2 : 1;
    if (length > *inLeft) {
      errno = EINVAL;
      return static_cast<size_t>(-1);
    }
    // Code page 932 has no character beyond the first plane: one UTF-16 unit each.
    wchar_t wide[2];
    int count =
        MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, *in, static_cast<int>(length), wide, 2);
    if (count != 1) {
      errno = EILSEQ;
      return static_cast<size_t>(-1);
    }
    char bytes[3];
    size_t size = Utf8(wide[0], bytes);
    if (size > *outLeft) {
      errno = E2BIG;
      return static_cast<size_t>(-1);
    }
    std::memcpy(*out, bytes, size);
    *out += size;
    *outLeft -= size;
    *in += length;
    *inLeft -= length;
  }
  return 0;
}

int iconv_close(iconv_t) { return 0; }
