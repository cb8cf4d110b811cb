// A streamed music file as the mixer reads it, with moves exact to the sample frame.
//
// SDL_mixer 2.6 moves WAV music to whole seconds only: it drops the part of the offset below
// one second's bytes. So the mixer is asked for the whole seconds, and this stream, which knows
// the file's format from its header, adds the rest to the one seek that the move makes.
// Other formats (the page's Ogg Vorbis) move exactly by themselves and are read as they are.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>

class MusicFile {
 public:
  // The mixer's music for the file at `hostPath`, read through a MusicFile that the music owns
  // (freed with it); nullptr when the mixer cannot read it. `file` is set to the stream.
  static Mix_Music* Load(const char* hostPath, MusicFile** file);

  // Moves `music`, read through `file` (or nullptr for a music of another kind), to `seconds`
  // from its start, which must lie within it.
  static void MoveTo(Mix_Music* music, MusicFile* file, double seconds);

 private:
  static Sint64 SDLCALL Size(SDL_RWops* stream);
  static Sint64 SDLCALL Seek(SDL_RWops* stream, Sint64 offset, int whence);
  static size_t SDLCALL Read(SDL_RWops* stream, void* out, size_t size, size_t count);
  static size_t SDLCALL Write(SDL_RWops* stream, const void* in, size_t size, size_t count);
  static int SDLCALL Close(SDL_RWops* stream);
  // The byte rate and frame size from a WAV header at the file's start; false for another kind.
  bool ReadWavFormat();

  SDL_RWops* file_ = nullptr;
  Sint64 bytesPerSecond_ = 0;
  Sint64 bytesPerFrame_ = 0;
  // Added to the next absolute seek made by the thread that moves the music, then cleared.
  std::atomic<Sint64> pendingRest_ = 0;
  std::atomic<SDL_threadID> mover_ = 0;
};
