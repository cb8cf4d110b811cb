// Files in the player's folders, named by UTF-8 paths, on this system (posix/, windows/): what
// the list of kept runs needs to write, read, list, rename and remove them, never through a
// symbolic link. Descriptors are the C library's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

// A new file to write: -1 with errno set (EEXIST when the name is taken).
int CreateNewFile(const char* path);
// A plain file to read, and its size: -1 with errno set (EINVAL for what is no plain file).
// Never waits for a FIFO's writer.
int OpenPlainFileToRead(const char* path, uint64_t& size);
// Up to `size` bytes from `at`; false on a read error. `got` is less at the file's end.
bool ReadFileAt(int fd, void* bytes, size_t size, uint64_t at, size_t& got);
// Bytes written (some, at least one), or -1 with errno set.
long WriteToFile(int fd, const void* bytes, size_t size);
// The file's bytes on the disk: 0, or errno.
int SyncFile(int fd);
// 0, or errno.
int CloseFile(int fd);
int RemoveFile(const char* path);
// Whether anything has this name: a file, a folder, a link even to nothing.
bool NameIsTaken(const char* path);
int RenameFile(const char* from, const char* to);
// Makes `folder` and every missing folder above it, split at the system's own separators ("/",
// and on Windows "\\" too). The folders it makes are the player's alone: mode 0700 on POSIX
// systems, as the base-folder convention asks; on Windows the rights of the folder above. 0,
// or errno: ENOTDIR when something that is no folder has the name of one of them.
int MakeFolders(const char* folder);

// Calls `each` with the name, size and last change (nanoseconds since 1970, as finely as the
// file system keeps it) of every plain file in `folder`: 0, or errno when the folder cannot be
// read.
using PlainFileVisitor = void (*)(void* context, const char* name, uint64_t size, int64_t modified);
int ListPlainFiles(const char* folder, PlainFileVisitor each, void* context);
// The same facts of the plain file at `path` (not followed through a link): false, with errno
// set, when there is none.
bool PlainFileFacts(const char* path, uint64_t& size, int64_t& modified);

// The local calendar time of `seconds` since 1970 UTC; false when the system cannot say.
bool LocalTimeOf(int64_t seconds, std::tm& out);

// --- A recording's file (replay/files/run_recording.*) -------------------------------------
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
