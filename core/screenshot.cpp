#include "core/screenshot.h"

void TakeScreenshot() {}
