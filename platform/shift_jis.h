// The game's text is Shift-JIS throughout: its lines, its archive's names, the file names it
// shows. A lead byte starts a two-byte character; every other byte stands alone.
#pragma once

#include <cstdint>

inline bool IsShiftJisLeadByte(uint8_t code) {
  return (code >= 0x81 && code <= 0x9F) || (code >= 0xE0 && code <= 0xFC);
}
