#include "audio/sound.h"

namespace {
// Three buffers per effect: up to three starts of one effect sound together.
constexpr int kEffectBuffers = 3;
// A request in the very next frame after a start is dropped, unless the manifest says otherwise.
constexpr int kDefaultSpacing = 1;

#define KELVARO_EFFECT(name, file, slot, spacing, ring) \
  constexpr const char* k##name##File = "zelvor\\" file ".wav";
#include "audio/effect_manifest.h"

struct EffectLoad {
  int slot;
  const char* file;
  int spacing;
};

// The manifest's lines in its order, which is the order the effects load in.
constexpr EffectLoad kEffectLoads[] = {
#define KELVARO_EFFECT(name, file, slot, spacing, ring) {slot, k##name##File, spacing},
#define KELVARO_EFFECT_COPY(name, of, slot, spacing) {slot, k##of##File, spacing},
#include "audio/effect_manifest.h"
};

constexpr bool EachSlotOnceAndInRange() {
  bool used[kEffectSlots] = {};
  for (const EffectLoad& effect : kEffectLoads) {
    if (effect.slot < 0 || effect.slot >= kEffectSlots || used[effect.slot]) return false;
    if (effect.spacing < 0) return false;
    used[effect.slot] = true;
  }
  return true;
}
static_assert(EachSlotOnceAndInRange(),
              "audio/effect_manifest.h: each effect needs a slot of its own, 0 to 31, and a "
              "spacing of 0 or more");
}  // namespace

Sound::Sound(const int& frameCount) : frameCount_(frameCount) {
  for (SoundHandle& handle : effectHandles) handle = -1;
  for (int& interval : minInterval) interval = kDefaultSpacing;
  // Effects are decoded whole into memory.
  SetSoundLoadMode(kSoundLoadDecode);
  for (const EffectLoad& effect : kEffectLoads) {
    effectHandles[effect.slot] = LoadSound(effect.file, kEffectBuffers);
    minInterval[effect.slot] = effect.spacing;
  }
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
  if (minInterval[index] != 0 && frameCount_ <= lastStart[index] + minInterval[index]) return;
  if (!silent) StartSound(effectHandles[index], kPlayOnce);
  lastStart[index] = frameCount_;
}
