// The browser build's INI line parser. The desktop reads the player's settings and spell
// history with Debian's libinih; its source cannot be built for WebAssembly here, so the page
// gets this parser instead, which splits lines exactly as Debian's libinih 55 does with its
// default build options (a test holds the two side by side on the desktop). inih/ini.h gives
// it libinih's C interface for the game's INI reader.
#pragma once

namespace ini_lines {
using Reader = char* (*)(char* line, int capacity, void* stream);
using Handler = int (*)(void* user, const char* section, const char* name, const char* value);

// libinih's run-time switches, with its defaults.
struct Options {
  bool multiline = true;       // an indented line continues the value above
  bool byteOrderMark = true;   // a UTF-8 byte order mark before the first line is skipped
  bool inlineComments = true;  // " ;" ends a value
};

// Reads lines from `reader` until it returns null and calls `handler` for each
// "name = value" (or "name : value"). Returns 0, or the number of the first line that was
// not understood or whose handler returned 0.
int ParseStream(Reader reader, void* stream, Handler handler, void* user, const Options& options);
}  // namespace ini_lines
