# Writes OUTPUT, a C++ source that names this build of the game: the source revision it was
# built from (and whether it had changes not yet committed). Recordings carry it, so that a
# replay can say that another build made them. The file is rewritten only when the identity
# changes, so an unchanged build compiles nothing again.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -P build_identity.cmake
cmake_minimum_required(VERSION 3.25)
find_package(Git QUIET)
set(revision "")
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} describe --always --dirty --abbrev=12
                  OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(revision STREQUAL "")
  set(revision "unknown revision")
endif()
file(WRITE ${OUTPUT}.new
"// Made by tools/build_identity.cmake at build time.
#include \"app/build_identity.h\"

const char* BuildIdentity() { return \"kelvaro ${revision}\"; }
")
configure_file(${OUTPUT}.new ${OUTPUT} COPYONLY)
file(REMOVE ${OUTPUT}.new)
