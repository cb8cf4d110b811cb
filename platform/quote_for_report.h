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

// A path as a message shows it: whole, its UTF-8 letters kept, but each control character (one
// hidden in the variable the path came from, such as XDG_CONFIG_HOME) as '?', so that it cannot
// act on the player's terminal. A temporary: `PrintablePath(path).text` in the message's call.
struct PrintablePath {
  explicit PrintablePath(const char* path) {
    size_t n = 0;
    for (const char* c = path; c != nullptr && *c != '\0' && n < sizeof text - 1; ++c) {
      auto byte = static_cast<unsigned char>(*c);
      text[n++] = byte < 0x20 || byte == 0x7f ? '?' : *c;
    }
    text[n] = '\0';
  }
  char text[4200];
};
