// Sound through the real mixer (SDL's dummy audio driver plays into nothing at real speed, its
// disk driver into a file), and the silent platform the game gets when there is no audio
// device at all.
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend_internal.h"
#include "tests/window/sdl_fixture.h"

namespace {
class SoundTest : public SdlFixture {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", audioDriver_, 1);
    SdlFixture::SetUp();
    if (capturing_) startupSaid_ = testing::internal::GetCapturedStderr();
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
  // What the platform says on standard error as it starts.
  void BeforeStartup() override {
    testing::internal::CaptureStderr();
    capturing_ = true;
  }
  const char* audioDriver_ = "dummy";
  bool capturing_ = false;
  std::string startupSaid_;
};

// The lines of `text` that contain `part`.
int LinesWith(const std::string& text, const char* part) {
  int count = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = std::min(text.find('\n', start), text.size());
    count += text.substr(start, end - start).find(part) != std::string::npos ? 1 : 0;
    start = end + 1;
  }
  return count;
}

TEST_F(SoundTest, EachStartTakesTheSoundsNextChannel) {
  ASSERT_TRUE(static_cast<SdlBackend*>(backend_.get())->AudioOpen());
  SoundHandle effect = LoadSound(GamePath("effect.wav").c_str(), 3);
  ASSERT_NE(effect, -1);
  EXPECT_EQ(IsSoundPlaying(effect), 0);
  // The first sound loaded owns the mixer's channels 0 to 2.
  for (int start = 1; start <= 3; ++start) {
    StartSound(effect, kPlayOnce);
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

// The player's volumes lie over each sound's own, for the music and the effects apart, and are
// heard at once by what is already playing.
TEST_F(SoundTest, MasterVolumesScaleMusicAndEffectsAtOnce) {
  ASSERT_TRUE(static_cast<SdlBackend*>(backend_.get())->AudioOpen());
  SoundHandle effect = LoadSound(GamePath("effect.wav").c_str(), 3);
  SoundHandle music = LoadMusic("music1.wav");
  ASSERT_NE(effect, -1);
  ASSERT_NE(music, -1);
  StartSound(music, kPlayLoop);
  StartSound(effect, kPlayOnce);
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
  SetMasterVolume(50, 20);
  EXPECT_EQ(Mix_VolumeMusic(-1), 255 * 50 / 100 * MIX_MAX_VOLUME / 255);
  for (int channel = 0; channel < 3; ++channel) {
    EXPECT_EQ(Mix_Volume(channel, -1), 255 * 20 / 100 * MIX_MAX_VOLUME / 255) << channel;
  }
  SetSoundVolume(128, effect);
  EXPECT_EQ(Mix_Volume(0, -1), 128 * 20 / 100 * MIX_MAX_VOLUME / 255);
  SetMasterVolume(100, 0);
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
  EXPECT_EQ(Mix_Volume(2, -1), 0);
  ReleaseSound(effect);
  ReleaseSound(music);
}

TEST_F(SoundTest, FilesThatCannotPlayDoNotLoad) {
  EXPECT_EQ(LoadSound(GamePath("missing.wav").c_str(), 3), -1);
  EXPECT_EQ(LoadSound(GamePath("broken.wav").c_str(), 3), -1);
  EXPECT_EQ(LoadMusic("missing.wav"), -1);
  // Invalid handles are ignored.
  StartSound(-1, kPlayLoop);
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
  StartSound(first, kPlayLoop);
  EXPECT_EQ(IsSoundPlaying(first), 1);
  // Five times the file's length.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(IsSoundPlaying(first), 1);
  StartSound(second, kPlayLoop);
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

TEST_F(SoundTest, MusicMovesToAPlaceWrappingWhenItLoops) {
  WriteFile(HostPath("second.wav"), MakeWav(1000));
  SoundHandle music = LoadMusic("second.wav");
  SoundHandle effect = LoadSound(GamePath("effect.wav").c_str(), 1);
  ASSERT_NE(music, -1);
  ASSERT_NE(effect, -1);
  // The mixer plays on between the move and the reading, so a little later is still there.
  auto near = [](double seconds) {
    double at = Mix_GetMusicPosition(nullptr);
    return at >= seconds - 0.01 && at < seconds + 0.15
               ? testing::AssertionSuccess()
               : testing::AssertionFailure() << "at " << at << " s, not " << seconds;
  };
  StartSound(music, kPlayLoop);
  SetSoundPosition(music, 600);
  EXPECT_TRUE(near(0.6));
  SetSoundPosition(music, 2300);
  EXPECT_TRUE(near(0.3));
  EXPECT_EQ(IsSoundPlaying(music), 1);
  // An effect has no place to move to, and the music stays where it was.
  StartSound(effect, kPlayOnce);
  SetSoundPosition(effect, 200);
  EXPECT_EQ(IsSoundPlaying(effect), 1);
  EXPECT_TRUE(near(0.3));
  // Played once and moved past its end, it has ended.
  StartSound(music, kPlayOnce);
  SetSoundPosition(music, 400);
  EXPECT_TRUE(near(0.4));
  SetSoundPosition(music, 1500);
  EXPECT_EQ(IsSoundPlaying(music), 0);
}

TEST_F(SoundTest, ADeviceOpensWithoutAWord) {
  EXPECT_TRUE(static_cast<SdlBackend*>(backend_.get())->AudioOpen());
  EXPECT_EQ(LinesWith(startupSaid_, "without sound"), 0) << startupSaid_;
}

// A player with no sound device hears nothing: the game says why, once, and plays on.
TEST_F(SilentSoundTest, SaysOnceThatTheGamePlaysWithoutSound) {
  EXPECT_FALSE(static_cast<SdlBackend*>(backend_.get())->AudioOpen());
  EXPECT_EQ(LinesWith(startupSaid_, "kelvaro: no sound device ("), 1) << startupSaid_;
  EXPECT_EQ(LinesWith(startupSaid_, "the game plays without sound"), 1) << startupSaid_;
}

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

  StartSound(effect, kPlayOnce);
  EXPECT_EQ(IsSoundPlaying(effect), 0);
  StartSound(first, kPlayLoop);
  EXPECT_EQ(IsSoundPlaying(first), 1);
  StartSound(second, kPlayLoop);
  EXPECT_EQ(IsSoundPlaying(first), 0);
  EXPECT_EQ(IsSoundPlaying(second), 1);
  StopSound(second);
  EXPECT_EQ(IsSoundPlaying(second), 0);
}

// The whole mix as a device gets it: SDL's disk audio driver writes every mixed frame to a
// file (32-bit float, the mixer's own format) at a real device's pace.
struct MixCase {
  const char* what;
  bool masterStage;
  int effectPeak;  // each of eight copies of one effect, started together
  int effectCopies;
  bool music;          // a loud tone streamed as music under them
  bool expectClipped;  // samples at or past full scale
  float lowestPeak, highestPeak;
};

class MixOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/kelvaro_mix_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    WriteFile(folder_ / "music.wav", MakeWav(1000, 31000));
  }
  void TearDown() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Plays the case for about half a second and returns the samples the device was given.
  std::vector<float> Play(const MixCase& c) {
    const std::filesystem::path output = folder_ / "mix.raw";
    WriteFile(folder_ / "effect.wav", MakeWav(600, c.effectPeak));
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    SdlBackend backend;
    backend.SetMasterStage(c.masterStage);
    UseBackend(&backend);
    ChangeWindowMode(1);
    EXPECT_EQ(PlatformStartup(), 0);
    EXPECT_TRUE(backend.AudioOpen());
    SetSoundLoadMode(kSoundLoadStream);
    SoundHandle music = LoadSound((folder_ / "music.wav").c_str(), 3);
    SetSoundLoadMode(kSoundLoadDecode);
    SoundHandle effect = LoadSound((folder_ / "effect.wav").c_str(), c.effectCopies);
    EXPECT_NE(music, -1);
    EXPECT_NE(effect, -1);
    if (c.music) StartSound(music, kPlayLoop);
    for (int i = 0; i < c.effectCopies; ++i) StartSound(effect, kPlayOnce);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    PlatformShutdown();
    UseBackend(nullptr);

    std::ifstream file(output, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
  }

  std::filesystem::path folder_;
};

TEST_F(MixOutputTest, LoudestMixStaysLoudAndNeverClips) {
  constexpr float kQuietPeak = 8000.0f / 32768.0f * MasterStage::kHeadroomGain;
  const MixCase cases[] = {
      // Music and eight copies of a loud effect in step: nine times full scale.
      {"overloaded", true, 31000, 8, true, false, 0.85f, MasterStage::kCeiling},
      {"overloaded, no master stage", false, 31000, 8, true, true, 1.0f, 100.0f},
      // One quiet effect (a quarter of full scale) is only turned down by the headroom.
      {"quiet", true, 8000, 1, false, false, 0.95f * kQuietPeak, 1.05f * kQuietPeak},
  };
  for (const MixCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<float> samples = Play(c);
    ASSERT_GT(samples.size(), 44100u / 2) << "a quarter of a second of stereo at least";
    int clipped = 0;
    float peak = 0;
    for (float sample : samples) {
      clipped += std::abs(sample) >= 1.0f ? 1 : 0;
      peak = std::max(peak, std::abs(sample));
    }
    EXPECT_EQ(clipped > 0, c.expectClipped) << clipped << " samples at or past full scale";
    std::printf("%s: %d clipped, peak %.3f, %zu samples\n", c.what, clipped, peak, samples.size());
    EXPECT_GE(peak, c.lowestPeak);
    EXPECT_LE(peak, c.highestPeak);
  }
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
