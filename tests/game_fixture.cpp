/*
 * Drives a whole game against a recording backend. SetUp installs the backend before it resets and
 * starts the game, and TearDown removes it only after shutdown. Each pass empties the draw log
 * first, so draw counts cover the latest pass alone.
 */
#include "tests/game_fixture.h"

#include "audio/sound.h"
#include "platform/platform.h"

void GameFixture::SetUp() {
  platform.missingImageWidth = 640;
  platform.missingImageHeight = 480;
  UseBackend(&platform);
  game = GameContext{};
  BeforeStartUp();
  started = StartUp(game);
  ASSERT_TRUE(started);
}

void GameFixture::TearDown() {
  if (started) ShutDown(game);
  UseBackend(nullptr);
}

void GameFixture::Pass() {
  platform.draws.clear();
  RunMainLoopPass(game, loop);
}

void GameFixture::Passes(int count) {
  for (int i = 0; i < count; ++i) Pass();
}

void GameFixture::Tap(int scanCode) {
  platform.PressKey(scanCode, true);
  Pass();
  platform.PressKey(scanCode, false);
}

void GameFixture::StartGame() { Tap(kKeyLeftShift); }

int GameFixture::CountDrawsOf(const std::string& path) const {
  int count = 0;
  for (const DrawCall& call : platform.draws) {
    const RecordingBackend::ImageInfo* info = platform.Image(call.image);
    if (info != nullptr && info->path == path) ++count;
  }
  return count;
}

// Pass() leaves the sound log alone, so starts add up across passes. A slot whose handle is -1
// counts none.
int GameFixture::EffectStarts(int index) const {
  SoundHandle handle = game.sound->effectHandles[index];
  int count = 0;
  for (const SoundEvent& event : platform.sounds) {
    if (event.op == SoundOp::Start && event.sound == handle && handle != -1) ++count;
  }
  return count;
}
