// The title screen: a fresh press of the focus button starts a game, nothing else does.
#include "menus/title.h"

#include <gtest/gtest.h>

#include "audio/bgm.h"
#include "audio/sound.h"
#include "tests/game_fixture.h"
#include "tests/temp_folder.h"

namespace {
class TitleTest : public GameFixture {
 protected:
  void SetUp() override {
    folder.TouchGameSounds();
    GameFixture::SetUp();
  }
  bool StageMusicLoaded() const {
    for (const SoundEvent& event : platform.sounds) {
      if (event.op == SoundOp::Load && event.path == "bgm.wav") return true;
    }
    return false;
  }

  TempWorkFolder folder;
};
}  // namespace

TEST_F(TitleTest, DrawsTheTitlePictureOpaque) {
  Pass();
  ASSERT_EQ(platform.draws.size(), 1u);
  EXPECT_EQ(platform.draws[0].image, game.title->titlePicture);
  EXPECT_EQ(platform.draws[0].transparent, 0);
  const RecordingBackend::ImageInfo* picture = platform.Image(game.title->titlePicture);
  EXPECT_EQ(picture->path, "zelvor\\title.tga");
  EXPECT_EQ(picture->width, 640);
  EXPECT_EQ(picture->height, 480);
}

struct StartCase {
  int passesBefore;
  bool okHeard;  // the effect spacing counts from frame 0: the first two frames are silent
};

TEST_F(TitleTest, FocusPressStartsAGame) {
  for (StartCase c : {StartCase{0, false}, StartCase{1, false}, StartCase{2, true}}) {
    SCOPED_TRACE(c.passesBefore);
    game.ReturnToTitle();
    game.frameCount = 0;
    game.sound->ApplyEffectVolume();
    game.lives = -1;
    game.grazeCount = 55;
    Passes(c.passesBefore);
    platform.ClearLog();
    StartGame();
    EXPECT_EQ(game.scene, ScenePlay);
    EXPECT_EQ(EffectStarts(EffectOk), c.okHeard ? 1 : 0);
    EXPECT_EQ(game.lives, game.initialLives);
    EXPECT_EQ(game.grazeCount, 0);
    EXPECT_TRUE(StageMusicLoaded());
    EXPECT_EQ(game.frameCount, 1);  // reset to 0 by the new stage, then one update ended
  }
}

TEST_F(TitleTest, FocusHeldAcrossTheReturnToTheTitleDoesNotStartAGame) {
  StartGame();
  platform.PressKey(kKeyLeftShift, true);
  Pass();
  game.ReturnToTitle();
  platform.ClearLog();
  Passes(5);
  EXPECT_EQ(game.scene, SceneTitle);
  EXPECT_FALSE(StageMusicLoaded());

  platform.PressKey(kKeyLeftShift, false);
  Pass();
  StartGame();
  EXPECT_EQ(game.scene, ScenePlay);
}

TEST_F(TitleTest, PauseAndArrowsDoNothing) {
  Passes(3);
  platform.ClearLog();
  int frameBefore = game.frameCount;
  for (int key : {kKeyEscape, kKeyUp, kKeyDown, kKeyLeft, kKeyRight}) {
    Tap(key);
    Pass();
  }
  EXPECT_EQ(game.scene, SceneTitle);
  EXPECT_EQ(game.frameCount, frameBefore + 10);
  for (const SoundEvent& event : platform.sounds) {
    EXPECT_NE(event.op, SoundOp::Start) << "sound " << event.sound;
    EXPECT_NE(event.op, SoundOp::Load) << event.path;
  }
}
