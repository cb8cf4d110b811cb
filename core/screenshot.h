// Numbered screenshots in the folder "snapshot", continuing from the highest number there.
#pragma once

void TakeScreenshot();

// The folder screenshots go to: "snapshot" in the working folder unless start-up picked
// another one (the player's data folder when the game is installed). Kept as given.
void SetScreenshotFolder(const char* folder);
const char* ScreenshotFolder();
