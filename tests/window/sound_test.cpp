// Sound through the real mixer (SDL's dummy audio driver plays into nothing at real speed),
// and the silent platform the game gets when there is no audio device at all.
#include <SDL_mixer.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend_internal.h"
#include "tests/window/sdl_fixture.h"

namespace {
class SoundTest : public SdlFixture {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", audioDriver_, 1);
    SdlFixture::SetUp();
    if (HasFatalFailure()) return;
    WriteFile(HostPath("effect.wav"), MakeWav(300));
    WriteFile(HostPath("music1.wav"), MakeWav(100));
    WriteFile(HostPath("music2.wav"), MakeWav(100));
    WriteFile(HostPath("broken.wav"), {'R', 'I', 'F', 'F', 1, 2, 3});
  }
  void TearDown() override {
    SdlFixture::TearDown();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  SoundHandle LoadMusic(const char* name) {
    SetSoundLoadMode(kSoundLoadStream);
    SoundHandle music = LoadSound(GamePath(name).c_str(), 3);
    SetSoundLoadMode(kSoundLoadDecode);
    return music;
  }
  const char* audioDriver_ = "dummy";
};

TEST_F(SoundTest, EachStartTakesTheSoundsNextChannel) {
  ASSERT_TRUE(static_cast<SdlBackend*>(backend_.get())->AudioOpen());
  SoundHandle effect = LoadSound(GamePath("effect.wav").c_str(), 3);
  ASSERT_NE(effect, -1);
  EXPECT_EQ(IsSoundPlaying(effect), 0);
  // The first sound loaded owns the mixer's channels 0 to 2.
  for (int start = 1; start <= 3; ++start) {
    StartSound(effect, kPlayOnce, 1);
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_EQ(Mix_Playing(channel) != 0, channel < start)
          << "start " << start << " channel " << channel;
    }
  }
  EXPECT_EQ(IsSoundPlaying(effect), 1);
  SetSoundVolume(128, effect);
  EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME * 128 / 255);
  StopSound(effect);
  EXPECT_EQ(IsSoundPlaying(effect), 0);
  ReleaseSound(effect);
  EXPECT_EQ(IsSoundPlaying(effect), -1);
}

TEST_F(SoundTest, FilesThatCannotPlayDoNotLoad) {
  EXPECT_EQ(LoadSound(GamePath("missing.wav").c_str(), 3), -1);
  EXPECT_EQ(LoadSound(GamePath("broken.wav").c_str(), 3), -1);
  EXPECT_EQ(LoadMusic("missing.wav"), -1);
  // Invalid handles are ignored.
  StartSound(-1, kPlayLoop, 1);
  StopSound(12345);
  SetSoundVolume(255, -1);
  EXPECT_EQ(IsSoundPlaying(-1), -1);
}

// One music plays at a time; a loop keeps playing past the end of its file.
TEST_F(SoundTest, MusicLoopsAndOneReplacesTheOther) {
  SoundHandle first = LoadMusic("music1.wav");
  SoundHandle second = LoadMusic("music2.wav");
  ASSERT_NE(first, -1);
  ASSERT_NE(second, -1);
  StartSound(first, kPlayLoop, 1);
  EXPECT_EQ(IsSoundPlaying(first), 1);
  // Five times the file's length.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(IsSoundPlaying(first), 1);
  StartSound(second, kPlayLoop, 1);
  EXPECT_EQ(IsSoundPlaying(first), 0);
  EXPECT_EQ(IsSoundPlaying(second), 1);
  ReleaseSound(second);
  EXPECT_EQ(IsSoundPlaying(second), -1);
  EXPECT_EQ(Mix_PlayingMusic(), 0);
}

class SilentSoundTest : public SoundTest {
 protected:
  void SetUp() override {
    audioDriver_ = "no_such_audio_driver";
    SoundTest::SetUp();
  }
};

// With no device the same files load or fail as with one, and the music logic still sees a
// started loop as playing until it is stopped.
TEST_F(SilentSoundTest, RunsWithoutADevice) {
  ASSERT_FALSE(static_cast<SdlBackend*>(backend_.get())->AudioOpen());
  SoundHandle effect = LoadSound(GamePath("effect.wav").c_str(), 3);
  SoundHandle first = LoadMusic("music1.wav");
  SoundHandle second = LoadMusic("music2.wav");
  ASSERT_NE(effect, -1);
  ASSERT_NE(first, -1);
  EXPECT_EQ(LoadSound(GamePath("broken.wav").c_str(), 3), -1);
  EXPECT_EQ(LoadMusic("missing.wav"), -1);

  StartSound(effect, kPlayOnce, 1);
  EXPECT_EQ(IsSoundPlaying(effect), 0);
  StartSound(first, kPlayLoop, 1);
  EXPECT_EQ(IsSoundPlaying(first), 1);
  StartSound(second, kPlayLoop, 1);
  EXPECT_EQ(IsSoundPlaying(first), 0);
  EXPECT_EQ(IsSoundPlaying(second), 1);
  StopSound(second);
  EXPECT_EQ(IsSoundPlaying(second), 0);
}

struct KeyCase {
  int scanCode;
  SDL_Scancode key;
};

TEST(SdlKeyTest, GameScanCodesMapToTheirKeys) {
  const KeyCase keys[] = {
      {1, SDL_SCANCODE_ESCAPE},   {25, SDL_SCANCODE_P},       {42, SDL_SCANCODE_LSHIFT},
      {200, SDL_SCANCODE_UP},     {208, SDL_SCANCODE_DOWN},   {203, SDL_SCANCODE_LEFT},
      {205, SDL_SCANCODE_RIGHT},  {28, SDL_SCANCODE_RETURN},  {57, SDL_SCANCODE_SPACE},
      {30, SDL_SCANCODE_A},       {44, SDL_SCANCODE_Z},       {50, SDL_SCANCODE_M},
      {2, SDL_SCANCODE_1},        {11, SDL_SCANCODE_0},       {59, SDL_SCANCODE_F1},
      {88, SDL_SCANCODE_F12},     {157, SDL_SCANCODE_RCTRL},  {0, SDL_SCANCODE_UNKNOWN},
      {-1, SDL_SCANCODE_UNKNOWN}, {256, SDL_SCANCODE_UNKNOWN}};
  for (const KeyCase& key : keys) {
    EXPECT_EQ(SdlBackend::ScanCodeToSdl(key.scanCode), key.key) << "scan code " << key.scanCode;
  }
}
}  // namespace
