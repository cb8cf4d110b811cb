// A file the player supplies (the settings, the spell history, pad mappings), taken only when it
// is a plain file no larger than its reader's bound: it is opened without waiting, so a FIFO in
// its place cannot hold the game, and one far too large is never read into memory.
#pragma once

#include <cstddef>

class BoundedFile {
 public:
  enum class Status {
    Open,        // a plain file within the bound: ReadAll reads it
    CannotOpen,  // `error` says why (ENOENT: there is none)
    NotAFile,    // a folder, a FIFO, a device...
    TooLarge,    // `size` bytes, more than the bound
  };

  BoundedFile(const char* path, size_t maxBytes);
  ~BoundedFile();
  BoundedFile(const BoundedFile&) = delete;
  BoundedFile& operator=(const BoundedFile&) = delete;

  // Reads the file into `into`, which has room for `size` bytes. The bytes read: fewer than
  // `size` when the file shrank meanwhile (`error` 0) or a read failed (`error` its errno).
  size_t ReadAll(char* into);

  Status status = Status::CannotOpen;
  int error = 0;
  size_t size = 0;  // as the file was when it was opened

 private:
  int fd_ = -1;
};
