#include "audio/bgm.h"

namespace {
constexpr int kMusicBuffers = 3;
// The stage owns slots 0..3; a new game releases and reloads them.
constexpr int kStageSlots = 4;
constexpr int kUpdatesPerSecond = 60;

// Music streams from its loose file while it plays instead of being decoded whole.
SoundHandle LoadStreamed(const char* path) {
  SetSoundLoadMode(kSoundLoadStream);
  SoundHandle handle = LoadSound(path, kMusicBuffers);
  SetSoundLoadMode(kSoundLoadDecode);
  return handle;
}
}  // namespace

BGM::BGM() {
  for (SoundHandle& slot : musicSlots) slot = -1;
  musicSlots[MusicTitle] = LoadStreamed("title.wav");
  ApplyMusicVolume();
}

BGM::~BGM() {
  for (SoundHandle slot : musicSlots) ReleaseSound(slot);
}

void BGM::ApplyMusicVolume() {
  for (SoundHandle slot : musicSlots) SetSoundVolume(255, slot);
}

void BGM::LoadStageMusic() {
  // Releasing stops the stage music too, so a restart always begins it afresh.
  for (int slot = 0; slot < kStageSlots; ++slot) {
    ReleaseSound(musicSlots[slot]);
    musicSlots[slot] = -1;
  }
  if (playingSlot_ < kStageSlots) playingSlot_ = -1;
  musicSlots[MusicStage] = LoadStreamed("bgm.wav");
  for (int slot = 0; slot < kStageSlots; ++slot) SetSoundVolume(255, musicSlots[slot]);
}

void BGM::PlayMusic(int slot) {
  if (slot < 0 || slot >= kMusicSlots) return;
  // Already playing (1) or an empty slot (-1): leave whatever plays alone.
  if (IsSoundPlaying(musicSlots[slot]) != 0) return;
  for (int other = 0; other < kMusicSlots; ++other) {
    if (other != slot && IsSoundPlaying(musicSlots[other]) == 1) {
      StopMusic();
      break;
    }
  }
  StartSound(musicSlots[slot], kPlayLoop);
  playingSlot_ = slot;
  playedUpdates_ = 0;
}

void BGM::StopMusic() {
  for (SoundHandle slot : musicSlots) StopSound(slot);
  playingSlot_ = -1;
}

void BGM::CountUpdate() {
  if (playingSlot_ >= 0) ++playedUpdates_;
}

void BGM::FollowTheGamesTime() {
  if (playingSlot_ < 0) return;
  SetSoundPosition(
      musicSlots[playingSlot_],
      static_cast<int>(static_cast<long long>(playedUpdates_) * 1000 / kUpdatesPerSecond));
}
