#include "audio/sound.h"

#include "core/game_context.h"

Sound::Sound(GameContext& game) : game_(game) {
  for (SoundHandle& handle : effectHandles) handle = -1;
}
Sound::~Sound() = default;
void Sound::ApplyEffectVolume() {}
void Sound::PlayEffect(int) {}
