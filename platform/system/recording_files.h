// How a recording's file is opened, on this system (app/posix/, app/windows/). Each returns a
// file descriptor, or -1 with errno set.
#pragma once

#include <cstddef>

// An existing file, to see whether a recording may replace it: never through a final symbolic
// link, never waiting on a FIFO.
int OpenToLookAt(const char* path);
// The recording's file, made if missing, to be written from its start: never through a final
// symbolic link.
int OpenToReplace(const char* path);
// A recording to replay: never waiting on a FIFO for a writer.
int OpenToRead(const char* path);
// The first `size` bytes of the open file, whatever its position; false if there are fewer.
bool ReadFileStart(int fd, void* bytes, size_t size);
// Whether a new file may be made in `folder`; false with errno set.
bool FolderTakesNewFiles(const char* folder);
