#include "audio/bgm.h"

BGM::BGM() {
  for (SoundHandle& slot : musicSlots) slot = -1;
}
BGM::~BGM() = default;
void BGM::ApplyMusicVolume() {}
void BGM::LoadStageMusic() {}
void BGM::PlayMusic(int) {}
void BGM::StopMusic() {}
