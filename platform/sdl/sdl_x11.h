// What the game asks of an X server that SDL does not: whether a window manager really runs.
#pragma once

#include <SDL.h>

#if defined(SDL_VIDEO_DRIVER_X11)
struct _XDisplay;

// Whether a window manager runs on the display: the root window's _NET_SUPPORTING_WM_CHECK
// names a window that names itself. A window manager that was killed leaves the root's
// property behind, naming a window gone with it; that counts as none.
bool X11WindowManagerRuns(_XDisplay* display);
#endif
