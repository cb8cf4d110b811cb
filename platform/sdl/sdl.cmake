# The SDL2 backend: the real window, sound and joypads.
find_package(SDL2 REQUIRED)
# Debian's SDL2_image, _mixer and _ttf packages fail a versioned find_package: no version here.
find_package(SDL2_image REQUIRED)
find_package(SDL2_mixer REQUIRED)
find_package(SDL2_ttf REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(Iconv REQUIRED)
# Whether a window manager runs is read from the X server's root window.
find_package(X11 REQUIRED)
include(platform/sdl/sdl_sources.cmake)
# With its fontconfig lookup of the fonts, its report and the X11 window-manager check.
add_library(kelvaro_platform_sdl STATIC ${KELVARO_SDL_SOURCES}
  platform/sdl/posix/box_guard.cpp
  platform/sdl/sdl_fonts.cpp
  platform/sdl/sdl_info.cpp
  platform/sdl/sdl_x11.cpp
)
target_link_libraries(kelvaro_platform_sdl
  PUBLIC kelvaro_platform SDL2::SDL2 SDL2_mixer::SDL2_mixer SDL2_ttf::SDL2_ttf
  PRIVATE SDL2_image::SDL2_image Fontconfig::Fontconfig Iconv::Iconv X11::X11)
