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

  // The music keeps the game's time: each update counts towards the track that plays, and
  // after the game's time has gone on without it (a watched run jumped, sped up or slowed
  // down) the track is moved to where those updates at 60 a second would have brought it.
  void CountUpdate();
  void FollowTheGamesTime();
  int playingSlot() const { return playingSlot_; }
  int playedUpdates() const { return playedUpdates_; }

  SoundHandle musicSlots[kMusicSlots];

 private:
  int playingSlot_ = -1;
  int playedUpdates_ = 0;
};
