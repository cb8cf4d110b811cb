// Where a path starts from, on this system. Paths here are UTF-8 with "/" between names.
#pragma once

#include <string>

// The folder the path's own names hang from, "/" between its names: the working folder for a
// relative path; nothing for an absolute one; on Windows the working folder's drive ("C:") for
// a path that starts at the root of no drive. Empty too when the system cannot say.
std::string PathBase(const char* path);
// What comes before an absolute path's first name: "/" here, nothing on Windows (whose first
// name is the drive, "C:").
extern const char kPathRoot[];
