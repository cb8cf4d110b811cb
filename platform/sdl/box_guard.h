// While it lives, the full-screen question's box is up: what ends the program ends the box too
// (platform/sdl/posix/, where SDL shows it from a child process; on Windows the box is the
// program's own window and goes with it).
#pragma once

class BoxGuard {
 public:
  BoxGuard();
  ~BoxGuard();
  BoxGuard(const BoxGuard&) = delete;
  BoxGuard& operator=(const BoxGuard&) = delete;
};
