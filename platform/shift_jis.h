// The game's text is Shift-JIS throughout: its lines, its archive's names, the file names it
// shows. A lead byte starts a two-byte character; every other byte stands alone.
#pragma once

#include <cstdint>

inline bool IsShiftJisLeadByte(uint8_t byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
