// Numbered screenshots in the folder "snapshot" (made when missing), continuing from the highest
// number there. A screenshot that cannot be saved is reported in one line on standard error.
#pragma once

#include <cstddef>

#include "platform/platform.h"

// True once saved, with the file's name (without its folder) in `savedName` when one is given.
bool TakeScreenshot(char* savedName = nullptr, size_t size = 0);

// The player's sign that P did something: "Saved zelvor012.bmp" for a moment in the top left
// corner, on a backing of its own. The shell draws it after any screenshot of the frame has been
// taken, so that no screenshot holds it.
class ScreenshotNote {
 public:
  static constexpr int kFrames = 90;  // a second and a half

  void Saved(const char* name);
  // Draws the note while it lasts, one frame less each time.
  void Draw();
  int framesLeft() const { return framesLeft_; }
  const char* text() const { return text_; }

 private:
  char text_[128] = {};
  int framesLeft_ = 0;
  FontHandle font_ = -1;
};

// The folder screenshots go to, a path of the system's own: "snapshot" in the working folder
// unless start-up picked another one (the player's data folder when the game is installed).
// Kept as given, whatever its length and whatever characters its names hold.
void SetScreenshotFolder(const char* folder);
const char* ScreenshotFolder();
