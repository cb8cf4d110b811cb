// The sound effects, loaded once, played under a per-effect spacing rule.
#pragma once

#include "platform/platform.h"

constexpr int kEffectSlots = 32;

// The slot of every effect, by its name in audio/effect_manifest.h: EffectShot, EffectGraze...
#define KELVARO_EFFECT(name, file, slot, spacing, ring) constexpr int Effect##name = slot;
#define KELVARO_EFFECT_COPY(name, of, slot, spacing) constexpr int Effect##name = slot;
#include "audio/effect_manifest.h"

class Sound {
 public:
  // The spacing counts the frames of `frameCount`, the game's frame counter.
  explicit Sound(const int& frameCount);
  virtual ~Sound();

  void ApplyEffectVolume();
  void PlayEffect(int index);
  // Effects counted but not heard: while a watched run is simulated ahead to where it jumps.
  bool silent = false;

  SoundHandle effectHandles[kEffectSlots];
  int lastStart[kEffectSlots] = {};
  int minInterval[kEffectSlots] = {};

 private:
  const int& frameCount_;
};
