// Eight music slots streamed from loose WAV files; at most one plays at a time.
#pragma once

#include "platform/platform.h"

constexpr int kMusicSlots = 8;
constexpr int MusicStage = 0;
constexpr int MusicTitle = 4;

class BGM {
 public:
  BGM();
  virtual ~BGM();

  void ApplyMusicVolume();
  void LoadStageMusic();
  void PlayMusic(int slot);
  void StopMusic();

  SoundHandle musicSlots[kMusicSlots];
};
