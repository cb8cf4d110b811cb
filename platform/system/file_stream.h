// C streams over files named by UTF-8 paths, the game's own form of every path, on every
// system. Shared by every backend.
#pragma once

#include <cstdio>

// std::fopen for a UTF-8 path; nullptr with errno set when it cannot be opened.
std::FILE* OpenFileStream(const char* path, const char* mode);

// 0 when `path` is a plain file; else the errno value: EISDIR for a folder, EINVAL for anything
// else that is no file (a device, a FIFO), or why it cannot be looked at (ENOENT).
int CheckPlainFile(const char* path);
