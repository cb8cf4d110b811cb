// The real platform over SDL2 and its image, mixer and ttf companions.
#pragma once

#include <memory>

#include "platform/backend.h"

std::unique_ptr<PlatformBackend> MakeSdlBackend();
