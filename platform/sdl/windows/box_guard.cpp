#include "platform/sdl/box_guard.h"

// The box is a window of the program's own process: nothing outlives the program.
BoxGuard::BoxGuard() = default;
BoxGuard::~BoxGuard() = default;
