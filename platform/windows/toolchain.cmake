# Cross-compiling for 64-bit Windows with Debian's mingw-w64, POSIX thread flavour (the game's
# sprite drawing uses std::thread).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KELVARO_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KELVARO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELVARO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${KELVARO_MINGW}-windres)
# The libraries built for Windows (tools/build_deps.sh windows) come first, then the
# toolchain's own (zlib from libz-mingw-w64-dev).
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${KELVARO_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
