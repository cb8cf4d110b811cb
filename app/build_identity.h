// What this build of the game is: "kelvaro " and the source revision it was built from. The
// definition is written by the build (tools/build_identity.cmake).
#pragma once

const char* BuildIdentity();
