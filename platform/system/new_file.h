// Files the game creates (screenshots): written whole under a temporary name in their folder
// and only then given their name, which must be free. Shared by every backend.
#pragma once

#include <cstddef>

// Writes `bytes` to a new file at `hostPath`. Nothing that already has that name (a file, a
// folder, a link, even one that points nowhere) is written through or replaced, and a failed
// write (a full disk) leaves nothing behind. 0, or the errno value of what went wrong: EEXIST
// when the name is taken.
int WriteNewFile(const char* hostPath, const void* bytes, size_t size);

// Makes the folder `hostPath` unless a folder (or a link to one) is there already. 0, or the
// errno value of what went wrong: ENOTDIR when something else has the name, ENOENT when it is
// a link to nothing.
int MakeFolderIfMissing(const char* hostPath);
