// How a value read from outside the program (a settings file, an environment variable) is
// quoted in the line that says it is wrong. Here, below the game, so that the platform's own
// reports quote the same way as the game's.
#pragma once

#include <cstring>

// Printable ASCII only, every other byte as '?', cut to a few dozen characters with "...":
// whatever the value holds, it cannot put control sequences on the player's terminal.
inline void QuoteForReport(const char* value, char* quoted, int capacity) {
  constexpr int kShown = 32;
  int n = 0;
  for (const char* c = value; *c != '\0' && n < capacity - 4; ++c) {
    if (n == kShown) {
      std::memcpy(quoted + n, "...", 3);
      n += 3;
      break;
    }
    quoted[n++] = *c >= 0x20 && *c < 0x7f ? *c : '?';
  }
  quoted[n] = '\0';
}
