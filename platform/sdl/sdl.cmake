# The SDL2 backend: the real window, sound and joypads.
find_package(SDL2 REQUIRED)
add_library(kelvaro_platform_sdl STATIC
  platform/sdl/sdl_backend.cpp
)
target_link_libraries(kelvaro_platform_sdl PUBLIC kelvaro_platform PRIVATE SDL2::SDL2)
