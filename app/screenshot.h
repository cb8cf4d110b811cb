// Numbered screenshots in the folder "snapshot" (made when missing), continuing from the highest
// number there. A screenshot that cannot be saved is reported in one line on standard error.
#pragma once

void TakeScreenshot();

// The folder screenshots go to, a path of the system's own: "snapshot" in the working folder
// unless start-up picked another one (the player's data folder when the game is installed).
// Kept as given, whatever its length and whatever characters its names hold.
void SetScreenshotFolder(const char* folder);
const char* ScreenshotFolder();
