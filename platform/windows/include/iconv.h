// The one conversion the game asks of iconv, Shift-JIS (Windows code page 932) to UTF-8, done
// by Windows itself (platform/windows/shift_jis_iconv.cpp): the C library there has no iconv.
#pragma once

#include <cstddef>

using iconv_t = void*;

// "CP932" and "SHIFT_JIS" to "UTF-8"; (iconv_t)-1 with errno EINVAL for anything else.
iconv_t iconv_open(const char* to, const char* from);
// As POSIX has it: whole characters only; EILSEQ at a byte that starts none, EINVAL at one cut
// off at the end, E2BIG when the output is full.
size_t iconv(iconv_t converter, char** in, size_t* inLeft, char** out, size_t* outLeft);
int iconv_close(iconv_t converter);
