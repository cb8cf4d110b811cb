/*
 * Wraps a file in a custom SDL stream so that a move within WAV music can land between whole
 * seconds. Load parses the header and hands the stream to the mixer, whose reads and seeks then
 * arrive through the callbacks. MoveTo leaves a byte remainder in an atomic, and Seek picks it up
 * while the mixer carries out the move.
 */
#include "platform/sdl/music_file.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {
uint32_t Little32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Little16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
MusicFile* Of(SDL_RWops* stream) { return static_cast<MusicFile*>(stream->hidden.unknown.data1); }
}  // namespace

Mix_Music* MusicFile::Load(const char* hostPath, MusicFile** file) {
  *file = nullptr;
  SDL_RWops* inner = SDL_RWFromFile(hostPath, "rb");
  if (inner == nullptr) return nullptr;
  SDL_RWops* stream = SDL_AllocRW();
  if (stream == nullptr) {
    // No stream owns the file yet, so it is closed by hand.
    SDL_RWclose(inner);
    return nullptr;
  }
  auto* music = new MusicFile;
  music->file_ = inner;
  music->ReadWavFormat();
  stream->type = SDL_RWOPS_UNKNOWN;
  stream->hidden.unknown.data1 = music;
  stream->size = Size;
  stream->seek = Seek;
  stream->read = Read;
  stream->write = Write;
  stream->close = Close;
  // Closes the stream, and with it the file, when it fails as when the music is freed.
  Mix_Music* loaded = Mix_LoadMUS_RW(stream, 1);
  // After a failed load Close has already deleted `music`, so the caller's pointer stays null.
  if (loaded != nullptr) *file = music;
  return loaded;
}

void MusicFile::MoveTo(Mix_Music* music, MusicFile* file, double seconds) {
  if (file == nullptr || file->bytesPerSecond_ <= 0 || Mix_GetMusicType(music) != MUS_WAV) {
    Mix_SetMusicPosition(seconds);
    return;
  }
  double whole = std::floor(seconds);
  Sint64 rest = static_cast<Sint64>((seconds - whole) * static_cast<double>(file->bytesPerSecond_));
  // The move seeks on this thread; the mixer's own thread may seek the same file meanwhile
  // (a loop back to the start), and that seek must not get the rest.
  file->mover_ = SDL_ThreadID();
  // Cut down to a whole frame, or samples would be read from their middle: 1.25 s at 44100 bytes a
  // second and 2 a frame leaves 11025, made 11024.
  file->pendingRest_ = rest - rest % file->bytesPerFrame_;
  Mix_SetMusicPosition(whole);
  // Drops a rest that no seek took, so that a later one cannot pick it up.
  file->pendingRest_ = 0;
}

bool MusicFile::ReadWavFormat() {
  uint8_t header[12];
  bool wav = SDL_RWread(file_, header, 1, sizeof header) == sizeof header &&
             std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "WAVE", 4) == 0;
  // The chunks up to the format's; a few are enough in any file the mixer plays.
  for (int chunk = 0; wav && chunk < 16; ++chunk) {
    uint8_t head[8];
    if (SDL_RWread(file_, head, 1, sizeof head) != sizeof head) break;
    uint32_t length = Little32(head + 4);
    if (std::memcmp(head, "fmt ", 4) != 0) {
      // Chunks are padded to even length: one of 5 bytes is skipped as 6.
      if (SDL_RWseek(file_, length + (length & 1), RW_SEEK_CUR) < 0) break;
      continue;
    }
    uint8_t format[16];
    if (length < sizeof format || SDL_RWread(file_, format, 1, sizeof format) != sizeof format) {
      break;
    }
    bytesPerSecond_ = Little32(format + 8);
    bytesPerFrame_ = Little16(format + 12);
    // A zero frame size would divide by zero in MoveTo; a zero rate sends it down the plain path
    // instead.
    if (bytesPerFrame_ <= 0) bytesPerSecond_ = 0;
    break;
  }
  // The mixer parses the file itself and must find it at its start.
  SDL_RWseek(file_, 0, RW_SEEK_SET);
  return bytesPerSecond_ > 0;
}

Sint64 SDLCALL MusicFile::Size(SDL_RWops* stream) { return SDL_RWsize(Of(stream)->file_); }

Sint64 SDLCALL MusicFile::Seek(SDL_RWops* stream, Sint64 offset, int whence) {
  MusicFile* music = Of(stream);
  if (whence == RW_SEEK_SET && SDL_ThreadID() == music->mover_) {
    // The exchange empties the rest as it reads it, so a second seek in the same move adds
    // nothing.
    offset += music->pendingRest_.exchange(0);
  }
  return SDL_RWseek(music->file_, offset, whence);
}

size_t SDLCALL MusicFile::Read(SDL_RWops* stream, void* out, size_t size, size_t count) {
  return SDL_RWread(Of(stream)->file_, out, size, count);
}

size_t SDLCALL MusicFile::Write(SDL_RWops*, const void*, size_t, size_t) { return 0; }

int SDLCALL MusicFile::Close(SDL_RWops* stream) {
  MusicFile* music = Of(stream);
  int result = SDL_RWclose(music->file_);
  delete music;
  SDL_FreeRW(stream);
  return result;
}
