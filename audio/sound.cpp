#include "audio/sound.h"

#include "game/game_context.h"

namespace {
// File of each effect slot; slots 21..31 stay empty. Slot 20 is a second copy of the shot.
constexpr const char* kEffectFiles[kEffectSlots] = {
    "zelvor\\shot.wav",      "zelvor\\shot2.wav",   "zelvor\\ok.wav",    "zelvor\\cancel.wav",
    "zelvor\\cursor.wav",    "zelvor\\bonus.wav",   "zelvor\\power.wav", "zelvor\\power_max.wav",
    "zelvor\\extend.wav",    "zelvor\\item.wav",    "zelvor\\miss.wav",  "zelvor\\dead.wav",
    "zelvor\\dead_boss.wav", "zelvor\\timeout.wav", "zelvor\\cutin.wav", "zelvor\\pause.wav",
    "zelvor\\hit.wav",       "zelvor\\hit2.wav",    "zelvor\\graze.wav", "zelvor\\meitei.wav",
    "zelvor\\shot.wav",
};
constexpr int kLoadedEffects = 21;
constexpr int kSecondShotSlot = 20;
// Three buffers per effect: up to three starts of one effect sound together.
constexpr int kEffectBuffers = 3;

void LoadEffect(SoundHandle* handles, int slot) {
  handles[slot] = LoadSound(kEffectFiles[slot], kEffectBuffers);
}
}  // namespace

Sound::Sound(GameContext& game) : game_(game) {
  for (SoundHandle& handle : effectHandles) handle = -1;
  // Effects are decoded whole into memory; the second shot goes right after the first.
  SetSoundLoadMode(kSoundLoadDecode);
  LoadEffect(effectHandles, EffectShot);
  LoadEffect(effectHandles, kSecondShotSlot);
  for (int slot = 1; slot < kLoadedEffects - 1; ++slot) LoadEffect(effectHandles, slot);

  // The shots come from many bullets at once and the hits are long: they are spaced wider.
  for (int& interval : minInterval) interval = 1;
  minInterval[EffectShot] = 3;
  minInterval[EffectShot2] = 3;
  minInterval[EffectHit] = 4;
  minInterval[EffectHit2] = 4;
  ApplyEffectVolume();
}

Sound::~Sound() {
  for (SoundHandle handle : effectHandles) ReleaseSound(handle);
}

void Sound::ApplyEffectVolume() {
  for (int slot = 0; slot < kEffectSlots; ++slot) {
    SetSoundVolume(255, effectHandles[slot]);
    lastStart[slot] = 0;
  }
}

void Sound::PlayEffect(int index) {
  if (index < 0 || index >= kEffectSlots) return;
  // A request too soon after the last start of the same effect is dropped, not queued.
  if (minInterval[index] != 0 && game_.frameCount <= lastStart[index] + minInterval[index]) return;
  if (!silent) StartSound(effectHandles[index], kPlayOnce);
  lastStart[index] = game_.frameCount;
}
