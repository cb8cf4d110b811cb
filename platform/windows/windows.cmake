# The Windows build: the game and the SDL backend cross-compiled with mingw-w64 against the
# libraries tools/build_deps.sh windows builds from Debian's sources (pass their prefix as
# CMAKE_PREFIX_PATH and CMAKE_FIND_ROOT_PATH, with platform/windows/toolchain.cmake).
# tools/windows.sh does all of it. Everything is linked statically: kelvaro.exe and
# kelvaro_archive.exe need no DLL beside them.
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)

# The desktop backend, less its fontconfig lookup (the fonts come from the game's folder) and
# its X11 window-manager check.
include(platform/sdl/sdl_sources.cmake)
add_library(kelvaro_platform_sdl STATIC ${KELVARO_SDL_SOURCES}
  platform/sdl/windows/box_guard.cpp
  platform/windows/shift_jis_iconv.cpp
  platform/sdl/sdl_fonts_folder.cpp
  platform/sdl/sdl_info.cpp
)
# Shift-JIS to UTF-8 through Windows (platform/windows/include/iconv.h).
target_include_directories(kelvaro_platform_sdl PUBLIC ${CMAKE_SOURCE_DIR}/platform/windows/include)
# The program has its own entry point (app/windows/entry.cpp), not SDL's.
target_compile_definitions(kelvaro_platform_sdl PUBLIC SDL_MAIN_HANDLED)
target_link_libraries(kelvaro_platform_sdl
  PUBLIC kelvaro_platform SDL2::SDL2-static SDL2_mixer::SDL2_mixer-static
  SDL2_ttf::SDL2_ttf-static SDL2_image::SDL2_image-static)

# The icon, the version and the manifest (UTF-8 as the program's code page) in the program file.
set(KELVARO_WINDOWS_ICON "" CACHE FILEPATH "kelvaro.ico for the program file (tools/windows.sh draws it)")
if(KELVARO_WINDOWS_ICON)
  set(KELVARO_RC_ICON "1 ICON \"${KELVARO_WINDOWS_ICON}\"")
else()
  set(KELVARO_RC_ICON "")
endif()
configure_file(platform/windows/kelvaro.rc.in ${CMAKE_BINARY_DIR}/generated/kelvaro.rc @ONLY)
add_executable(kelvaro WIN32 app/main.cpp app/windows/entry.cpp
  ${CMAKE_BINARY_DIR}/generated/kelvaro.rc)
target_link_libraries(kelvaro PRIVATE kelvaro_app kelvaro_platform_sdl kelvaro_platform_recording)
# wmain: the command line in UTF-16, as the player typed it.
target_link_options(kelvaro PRIVATE -municode)
set_target_properties(kelvaro PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KELVARO_RUN_DIR})

include(tools/archive_tool.cmake)
target_sources(kelvaro_archive PRIVATE ${CMAKE_BINARY_DIR}/generated/kelvaro.rc)

if(KELVARO_TESTS)
  enable_testing()
  add_subdirectory(tests/windows)
endif()
