// libinih's C interface, as much of it as the game uses, for the browser build (see
// platform/system/ini/ini_lines.h): the game's INI reader compiles unchanged against it.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef int (*ini_handler)(void* user, const char* section, const char* name, const char* value);
typedef char* (*ini_reader)(char* str, int num, void* stream);

int ini_parse_stream(ini_reader reader, void* stream, ini_handler handler, void* user);

#ifdef __cplusplus
extern bool ini_allow_multiline;
extern bool ini_allow_bom;
extern bool ini_allow_inline_comments;
}
#endif
