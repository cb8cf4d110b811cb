// Sound through SDL_mixer: effects decoded whole into memory, each with its own few mixer
// channels so that overlapping starts do not cut each other off, and music streamed from
// its file (SDL_mixer plays one music at a time, as the game does). With no audio device the
// game runs silently with the same handles.
//
// The mixer works in floating point, so music and effects add up without clipping however
// many play at once; the master stage then brings the sum under full scale before it goes to
// the device.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/sdl/music_file.h"
#include "platform/sdl/sdl_backend_internal.h"
#include "platform/system/files.h"
#include "platform/system/host_path.h"

namespace {
constexpr int kMaxBuffersPerSound = 16;

int MixerVolume(int volume, int percent) {
  return std::clamp(volume, 0, 255) * percent / 100 * MIX_MAX_VOLUME / 255;
}

// The mixer's post-mix hook, on the audio thread: the whole mix, in place.
void SDLCALL RunMasterStage(void* stage, Uint8* stream, int bytes) {
  auto* master = static_cast<MasterStage*>(stage);
  const int frames = bytes / static_cast<int>(sizeof(float)) / master->channels();
  master->Process(reinterpret_cast<float*>(stream), frames);
}

bool FileExists(const char* hostPath) {
  SDL_RWops* file = SDL_RWFromFile(hostPath, "rb");
  if (file == nullptr) return false;
  SDL_RWclose(file);
  return true;
}
}  // namespace

void SdlBackend::OpenAudio() {
  audioOpen_ = false;
  // The game plays on without sound; the player is told once why nothing is heard.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "kelvaro: no sound device (%s): the game plays without sound\n",
                 SDL_GetError());
    return;
  }
  if (Mix_OpenAudio(44100, AUDIO_F32SYS, 2, 1024) != 0) {
    std::fprintf(stderr, "kelvaro: no sound device (%s): the game plays without sound\n",
                 Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (masterStageOn_ && Mix_QuerySpec(&rate, &format, &channels) != 0 && format == AUDIO_F32SYS &&
      channels >= 1 && channels <= MasterStage::kMaxChannels) {
    masterStage_.Reset(channels, rate);
    Mix_SetPostMix(RunMasterStage, &masterStage_);
  }
  // Channels are handed out per sound as sounds load.
  Mix_AllocateChannels(0);
  channelOwner_.clear();
  audioOpen_ = true;
}

void SdlBackend::CloseAudio() {
  for (int handle = 0; handle < kMaxSounds; ++handle) ReleaseSound(handle);
  channelOwner_.clear();
  playingMusic_ = -1;
  if (!audioOpen_) return;
  Mix_SetPostMix(nullptr, nullptr);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audioOpen_ = false;
}

int SdlBackend::HeardVolume(const Sound& sound) const {
  return MixerVolume(sound.volume, sound.streamed ? masterMusic_ : masterEffects_);
}

SdlBackend::Sound* SdlBackend::FindSound(SoundHandle sound) {
  if (sound < 0 || sound >= kMaxSounds || !sounds_[static_cast<size_t>(sound)].live) return nullptr;
  return &sounds_[static_cast<size_t>(sound)];
}

// The first of `count` adjacent free channels, growing the mixer's channels if none are free.
int SdlBackend::ReserveChannels(int count) {
  int run = 0;
  for (int channel = 0; channel < static_cast<int>(channelOwner_.size()); ++channel) {
    run = channelOwner_[static_cast<size_t>(channel)] == -1 ? run + 1 : 0;
    if (run == count) return channel - count + 1;
  }
  int first = static_cast<int>(channelOwner_.size()) - run;
  channelOwner_.resize(static_cast<size_t>(first + count), -1);
  Mix_AllocateChannels(first + count);
  return first;
}

void SdlBackend::GiveChannels(Sound& sound, SoundHandle handle, int buffers) {
  sound.channelCount = std::clamp(buffers, 1, kMaxBuffersPerSound);
  sound.firstChannel = ReserveChannels(sound.channelCount);
  for (int i = 0; i < sound.channelCount; ++i) {
    channelOwner_[static_cast<size_t>(sound.firstChannel + i)] = handle;
  }
}

SoundHandle SdlBackend::LoadSound(const char* path, int buffers, int loadMode) {
  if (!started_ || path == nullptr) return -1;
  auto slot = std::find_if(sounds_.begin(), sounds_.end(), [](const Sound& s) { return !s.live; });
  if (slot == sounds_.end()) return -1;
  SoundHandle handle = static_cast<SoundHandle>(slot - sounds_.begin());
  Sound sound;

  if (loadMode == kSoundLoadStream) {
    // The mixer reads music on its own thread, so it gets a file of its own rather than the
    // platform's file table. Music files are plain files next to the program.
    char hostPath[kHostPathCapacity];
    if (!ToHostPath(path, hostPath, sizeof hostPath)) return -1;
    if (audioOpen_) {
      sound.music = MusicFile::Load(hostPath, &sound.musicFile);
      if (sound.music == nullptr) return -1;
    } else if (!FileExists(hostPath)) {
      return -1;
    }
    sound.streamed = true;
  } else {
    std::vector<uint8_t> bytes;
    if (!ReadWholeAssetFile(path, bytes) || bytes.empty()) return -1;
    SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (audioOpen_) {
      sound.chunk = Mix_LoadWAV_RW(memory, 1);
      if (sound.chunk == nullptr) return -1;
      GiveChannels(sound, handle, buffers);
    } else {
      // Silent, but a file that would not play still fails to load, as it would with sound.
      SDL_AudioSpec spec;
      Uint8* samples = nullptr;
      Uint32 length = 0;
      if (SDL_LoadWAV_RW(memory, 1, &spec, &samples, &length) == nullptr) return -1;
      SDL_FreeWAV(samples);
    }
  }
  sound.live = true;
  *slot = sound;
  return handle;
}

void SdlBackend::ReleaseSound(SoundHandle handle) {
  Sound* sound = FindSound(handle);
  if (sound == nullptr) return;
  StopSound(handle);
  if (sound->chunk != nullptr) {
    Mix_FreeChunk(sound->chunk);
    for (int i = 0; i < sound->channelCount; ++i) {
      channelOwner_[static_cast<size_t>(sound->firstChannel + i)] = -1;
    }
  }
  if (sound->music != nullptr) Mix_FreeMusic(sound->music);
  *sound = Sound{};
}

void SdlBackend::StartSound(SoundHandle handle, int playType) {
  Sound* sound = FindSound(handle);
  if (sound == nullptr) return;
  int loops = playType == kPlayLoop ? -1 : 0;
  if (sound->streamed) {
    // One music at a time: a new one replaces whatever music played.
    if (playingMusic_ != -1 && playingMusic_ != handle) {
      sounds_[static_cast<size_t>(playingMusic_)].silentlyLooping = false;
    }
    playingMusic_ = handle;
    sound->looping = loops == -1;
  }
  if (!audioOpen_) {
    // Silent: a loop plays until stopped, a single play ends at once.
    sound->silentlyLooping = loops == -1;
    return;
  }
  if (sound->streamed) {
    Mix_VolumeMusic(HeardVolume(*sound));
    Mix_PlayMusic(sound->music, loops);
    return;
  }
  if (sound->chunk == nullptr) return;  // an effect the mixer could not decode: silent
  // Each start takes the sound's next channel, so a copy still sounding plays on.
  int channel = sound->firstChannel + sound->nextChannel;
  sound->nextChannel = (sound->nextChannel + 1) % sound->channelCount;
  Mix_Volume(channel, HeardVolume(*sound));
  Mix_PlayChannel(channel, sound->chunk, loops);
}

void SdlBackend::StopSound(SoundHandle handle) {
  Sound* sound = FindSound(handle);
  if (sound == nullptr) return;
  sound->silentlyLooping = false;
  if (sound->streamed) {
    if (playingMusic_ != handle) return;
    playingMusic_ = -1;
    if (audioOpen_) Mix_HaltMusic();
    return;
  }
  for (int i = 0; i < sound->channelCount; ++i) Mix_HaltChannel(sound->firstChannel + i);
}

int SdlBackend::IsSoundPlaying(SoundHandle handle) {
  Sound* sound = FindSound(handle);
  if (sound == nullptr) return -1;
  if (!audioOpen_) return sound->silentlyLooping ? 1 : 0;
  if (sound->streamed) return playingMusic_ == handle && Mix_PlayingMusic() != 0 ? 1 : 0;
  for (int i = 0; i < sound->channelCount; ++i) {
    if (Mix_Playing(sound->firstChannel + i) != 0) return 1;
  }
  return 0;
}

void SdlBackend::SetSoundVolume(int volume, SoundHandle handle) {
  Sound* sound = FindSound(handle);
  if (sound == nullptr) return;
  sound->volume = std::clamp(volume, 0, 255);
  if (!audioOpen_) return;
  if (sound->streamed) {
    if (playingMusic_ == handle) Mix_VolumeMusic(HeardVolume(*sound));
    return;
  }
  for (int i = 0; i < sound->channelCount; ++i) {
    Mix_Volume(sound->firstChannel + i, HeardVolume(*sound));
  }
}

void SdlBackend::SetSoundPosition(SoundHandle handle, int milliseconds) {
  Sound* sound = FindSound(handle);
  if (sound == nullptr || !sound->streamed || playingMusic_ != handle) return;
  if (!audioOpen_ || sound->music == nullptr || Mix_PlayingMusic() == 0) return;
  double seconds = milliseconds / 1000.0;
  double length = Mix_MusicDuration(sound->music);
  if (length > 0 && seconds >= length) {
    if (!sound->looping) {
      StopSound(handle);
      return;
    }
    seconds = std::fmod(seconds, length);
  }
  MusicFile::MoveTo(sound->music, sound->musicFile, seconds);
}

// Heard at once: the playing music and every effect's channels take the new level.
void SdlBackend::SetMasterVolume(int musicPercent, int effectPercent) {
  masterMusic_ = musicPercent;
  masterEffects_ = effectPercent;
  for (SoundHandle handle = 0; handle < kMaxSounds; ++handle) {
    if (sounds_[static_cast<size_t>(handle)].live)
      SetSoundVolume(sounds_[static_cast<size_t>(handle)].volume, handle);
  }
}
