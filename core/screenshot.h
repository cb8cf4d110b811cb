// Numbered screenshots in the folder "snapshot" (made when missing), continuing from the highest
// number there. A screenshot that cannot be saved is reported in one line on standard error.
#pragma once

void TakeScreenshot();
