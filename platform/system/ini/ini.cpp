/*
 * Carries libinih's C call over to ini_lines::ParseStream, with the global switches passed as its
 * options.
 */
#include "platform/system/ini/ini.h"

#include "platform/system/ini/ini_lines.h"

bool ini_allow_multiline = true;
bool ini_allow_bom = true;
bool ini_allow_inline_comments = true;

int ini_parse_stream(ini_reader reader, void* stream, ini_handler handler, void* user) {
  ini_lines::Options options;
  // The switches are copied at each call, so changing one mid-parse affects only later parses.
  options.multiline = ini_allow_multiline;
  options.byteOrderMark = ini_allow_bom;
  options.inlineComments = ini_allow_inline_comments;
  return ini_lines::ParseStream(reader, stream, handler, user, options);
}
