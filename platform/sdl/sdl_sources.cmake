# The SDL backend's sources that every system's build compiles: the desktop's (sdl.cmake), the
# browser's (platform/web/web.cmake) and the Windows build's (platform/windows/windows.cmake),
# which each add their own parts.
set(KELVARO_SDL_SOURCES
  platform/sdl/sdl_startup.cpp
  platform/sdl/sdl_window.cpp
  platform/sdl/sdl_presenter.cpp
  platform/sdl/sdl_images.cpp
  platform/sdl/sdl_text.cpp
  platform/sdl/music_file.cpp
  platform/sdl/sdl_sound.cpp
  platform/sdl/sdl_input.cpp
  platform/sdl/sdl_pads.cpp
)
