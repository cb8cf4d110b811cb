// Numbered screenshots in the folder "snapshot", continuing from the highest number there.
#pragma once

void TakeScreenshot();
