// The game names its files with "\\" between folders ("zelvor\\shot.wav"); the system with "/".
// A path of the system's own (the player's folders) is never passed through the game's form.
#pragma once

#include <cstddef>

// Room for any path the system can open: a longer one is refused by the system as too long.
constexpr size_t kHostPathCapacity = 4096;

// The game's path as the system's, into `hostPath`. False, with nothing cut, when it does not
// fit: the caller says ENAMETOOLONG.
inline bool ToHostPath(const char* path, char* hostPath, size_t capacity) {
  size_t i = 0;
  for (; path[i] != '\0'; ++i) {
    if (i + 1 >= capacity) {
      if (capacity > 0) hostPath[0] = '\0';
      return false;
    }
    hostPath[i] = path[i] == '\\' ? '/' : path[i];
  }
  hostPath[i] = '\0';
  return true;
}
