// The sound effects, loaded once, played under a per-effect spacing rule.
#pragma once

#include "platform/platform.h"

struct GameContext;

constexpr int kEffectSlots = 32;

// Effect indices that the game plays.
constexpr int EffectShot = 0;
constexpr int EffectShot2 = 1;
constexpr int EffectOk = 2;
constexpr int EffectCancel = 3;
constexpr int EffectCursor = 4;
constexpr int EffectBonus = 5;
constexpr int EffectItem = 9;
constexpr int EffectMiss = 10;
constexpr int EffectDeadBoss = 12;
constexpr int EffectTimeout = 13;
constexpr int EffectCutIn = 14;
constexpr int EffectPause = 15;
constexpr int EffectHit = 16;
constexpr int EffectHit2 = 17;
constexpr int EffectGraze = 18;

class Sound {
 public:
  explicit Sound(GameContext& game);
  virtual ~Sound();

  void ApplyEffectVolume();
  void PlayEffect(int index);
  // Effects counted but not heard: while a watched run is simulated ahead to where it jumps.
  bool silent = false;

  SoundHandle effectHandles[kEffectSlots];
  int lastStart[kEffectSlots] = {};
  int minInterval[kEffectSlots] = {};

 private:
  GameContext& game_;  // for frameCount
};
