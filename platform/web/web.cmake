# The browser build: the game and the SDL backend compiled for WebAssembly with Emscripten,
# against the libraries tools/build_deps.sh web builds from Debian's sources (pass their
# prefix as CMAKE_PREFIX_PATH and CMAKE_FIND_ROOT_PATH). tools/web.sh does all of it.
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
# HarfBuzz's package names the thread library; the browser's C library has its functions.
find_package(Threads REQUIRED)
find_package(SDL2_ttf REQUIRED CONFIG)

# The desktop backend's files, less its fontconfig lookup (the page's fonts are in its folder)
# and its report, and the page's own pieces. The presenter and the pads come along unused: the web backend replaces them.
include(platform/sdl/sdl_sources.cmake)
add_library(kelvaro_platform_web STATIC ${KELVARO_SDL_SOURCES}
  platform/sdl/posix/box_guard.cpp
  platform/web/web_backend.cpp
  platform/sdl/sdl_fonts_folder.cpp
)
target_link_libraries(kelvaro_platform_web
  PUBLIC kelvaro_platform SDL2::SDL2-static SDL2_mixer::SDL2_mixer-static
  SDL2_ttf::SDL2_ttf-static SDL2_image::SDL2_image-static)

# Linked to a script and a WebAssembly module; the page (platform/web/page/) is written by hand.
# The game's program goes into the site; the tests' and figures' program (the game with the probe
# of tests/web/web_probe.cpp) into a folder beside it, build/web/probe/, which they serve at
# probe/ and the site does not hold.
set(KELVARO_WEB_EXPORTS _main _KelvaroPageLostFocus _KelvaroPageMusicArrived _KelvaroPageBegin
  _KelvaroPageReadWaiting _KelvaroPagePrepareTitle _KelvaroPageFontArrived)
function(kelvaro_web_program target name folder)
  cmake_parse_arguments(PROGRAM "" "" "SOURCES;EXPORTS" ${ARGN})
  add_executable(${target} app/web_main.cpp ${PROGRAM_SOURCES})
  target_link_libraries(${target} PRIVATE kelvaro_app kelvaro_platform_web)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${folder})
  list(TRANSFORM PROGRAM_EXPORTS PREPEND "'")
  list(TRANSFORM PROGRAM_EXPORTS APPEND "'")
  list(JOIN PROGRAM_EXPORTS "," exports)
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web -sINVOKE_RUN=0 -sFORCE_FILESYSTEM=1 -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864
    "-sEXPORTED_RUNTIME_METHODS=['FS','callMain','UTF8ToString']"
    "-sEXPORTED_FUNCTIONS=[${exports}]"
    # Library functions that SDL's own script snippets call (from a file: the build tools would
    # mangle their "$" on the command line).
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_FUNCTION_LIST_DIR}/sdl_library_functions.json)
endfunction()
kelvaro_web_program(kelvaro_web kelvaro site EXPORTS ${KELVARO_WEB_EXPORTS})
kelvaro_web_program(kelvaro_web_probe kelvaro_probe probe SOURCES tests/web/web_probe.cpp
  EXPORTS ${KELVARO_WEB_EXPORTS} _KelvaroPageState _KelvaroPageWaiting _KelvaroPageMusic)

# The rotated-sprite loop's SSE2 path, as WebAssembly SIMD (every browser the page targets has
# it): integer steps only, so the same bytes as the desktop's.
target_compile_options(kelvaro_platform PRIVATE -msimd128 -msse2)
