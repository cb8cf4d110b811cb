// Plain-file access with the game's path conventions. The archive lookup plugs in here.
#include "platform/files.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {
struct OpenFile {
  FILE* stream = nullptr;
  int64_t size = 0;
  bool atEnd = false;
};
// The handle given to callers is an index into this table; a null stream marks a free entry.
OpenFile gFiles[kMaxOpenFiles];

OpenFile* Lookup(int file) {
  if (file < 0 || file >= kMaxOpenFiles || gFiles[file].stream == nullptr) return nullptr;
  return &gFiles[file];
}
}  // namespace

// Copies at most capacity - 1 characters and then ends the string, so a longer path is cut without
// notice: with capacity 4, "a\bcd" becomes "a/b".
void ToHostPath(const char* path, char* hostPath, size_t capacity) {
  size_t i = 0;
  for (; path[i] != '\0' && i + 1 < capacity; ++i) hostPath[i] = path[i] == '\\' ? '/' : path[i];
  hostPath[i] = '\0';
}

void EnableArchiveLookup(int) {}
void SetArchiveExtension(const char*) {}
void SetArchiveKey(const char*) {}

int OpenAssetFile(const char* path) {
  int slot = 0;
  while (slot < kMaxOpenFiles && gFiles[slot].stream != nullptr) ++slot;
  if (slot == kMaxOpenFiles) return -1;
  char hostPath[1024];
  ToHostPath(path, hostPath, sizeof hostPath);
  FILE* stream = std::fopen(hostPath, "rb");
  if (stream == nullptr) return -1;
  std::fseek(stream, 0, SEEK_END);
  // The size is taken once, here at the end of the file; the seek that follows puts the first read
  // back at the start.
  gFiles[slot] = {stream, std::ftell(stream), false};
  std::fseek(stream, 0, SEEK_SET);
  return slot;
}

size_t ReadAssetFile(int file, void* destination, size_t byteCount) {
  OpenFile* f = Lookup(file);
  if (f == nullptr || f->atEnd) return 0;
  size_t got = std::fread(destination, 1, byteCount, f->stream);
  // Only a read that yields nothing marks the end. A 10-byte file read 8 bytes at a time gives 8,
  // 2 and 0, and AssetFileAtEnd turns true after the third read.
  if (got == 0) f->atEnd = true;
  return got;
}

void SeekAssetFile(int file, int64_t offset, SeekFrom origin) {
  OpenFile* f = Lookup(file);
  if (f == nullptr) return;
  int64_t base = origin == SeekFrom::Start ? 0 : origin == SeekFrom::End ? f->size : std::ftell(f->stream);
  int64_t target = base + offset;
  // The target is held between 0 and the size: in a 100-byte file, 20 past the end lands on 100.
  if (target < 0) target = 0;
  if (target > f->size) target = f->size;
  std::fseek(f->stream, static_cast<long>(target), SEEK_SET);
  // Without this, ReadAssetFile would go on returning 0 after a seek back from the end.
  f->atEnd = false;
}

int64_t TellAssetFile(int file) {
  OpenFile* f = Lookup(file);
  return f ? std::ftell(f->stream) : -1;
}

int64_t AssetFileSize(int file) {
  OpenFile* f = Lookup(file);
  return f ? f->size : -1;
}

bool AssetFileAtEnd(int file) {
  OpenFile* f = Lookup(file);
  return f == nullptr || f->atEnd;
}

void CloseAssetFile(int file) {
  OpenFile* f = Lookup(file);
  if (f == nullptr) return;
  std::fclose(f->stream);
  *f = OpenFile{};
}

bool ReadWholeAssetFile(const char* path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  int file = OpenAssetFile(path);
  if (file == -1) return false;
  bytes.resize(static_cast<size_t>(AssetFileSize(file)));
  size_t got = bytes.empty() ? 0 : ReadAssetFile(file, bytes.data(), bytes.size());
  CloseAssetFile(file);
  // A short read shrinks the vector to the bytes that arrived. An empty file still succeeds, with
  // no bytes.
  bytes.resize(got);
  return true;
}
