// The real platform over SDL2 and its image, mixer and ttf companions.
#pragma once

#include <cstdio>
#include <memory>

#include "platform/backend.h"
#include "platform/display_preferences.h"

std::unique_ptr<PlatformBackend> MakeSdlBackend(const DisplayPreferences& preferences = {});

// Prints what the game would find and choose on this machine, without showing a window: the
// SDL version, video driver, display mode and refresh rate, the window's size, how frames are
// presented and why, and the pads. 0, or 1 (after saying why) if SDL's video cannot start.
int PrintSdlInfo(const DisplayPreferences& preferences, std::FILE* out);
