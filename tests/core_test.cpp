// The scene machine, start-up and the shared helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/helpers.h"
#include "player/player.h"
#include "stage/stage.h"
#include "tests/game_fixture.h"

using CoreTest = GameFixture;

// The fixture has already run start-up when the body begins, so the calls recorded so far are the
// whole start-up sequence, compared as one ordered list.
TEST_F(CoreTest, StartUpRunsItsStepsInOrder) {
  // The second ChangeWindowMode follows the question and carries its answer. Here the answer keeps
  // the window; a yes leaves windowed at 0, as StartUpAnswer checks.
  std::vector<std::string> expected = {
      "SetWindowTitle",      "SetWindowIcon", "ChangeWindowMode(1)", "AskYesNo",
      "ChangeWindowMode(1)", "SetScreenMode", "PlatformStartup"};
  EXPECT_EQ(platform.calls, expected);
  // A hex escape takes in every hex digit that follows it, so the character after \x40 or \x60
  // must not be 0-9 or A-F; the V and the space end theirs.
  EXPECT_EQ(platform.windowTitle, "Kelvaro\x81\x40\x81\x60 Omrisel.\x81\x40Ver 1.00");
  // The icon is the picture beside the program; no other resource number names one.
  EXPECT_EQ(platform.windowIcon, "kelvaro.png");
  SetWindowIconResource(102);
  EXPECT_EQ(platform.windowIcon, "");
  EXPECT_EQ(game.scene, SceneTitle);
  EXPECT_EQ(game.initialLives, 2);
  // The seed is drawn at start-up, so only its range can be checked.
  EXPECT_GE(game.randomSeed, 0);
  EXPECT_LE(game.randomSeed, 255);
  EXPECT_NE(game.input, nullptr);
  EXPECT_NE(game.background, nullptr);
  EXPECT_EQ(platform.drawTarget, kDrawTargetBack);
  EXPECT_EQ(platform.smooth, 1);
}

TEST(StartUpFailure, ReturnsMinusOneWithoutLoadingAnythingAndSaysWhy) {
  RecordingBackend platform;
  platform.startupResult = -1;
  platform.startupError = "no window can be opened: tried x11 (x11 not available)";
  UseBackend(&platform);
  gGame = GameContext{};
  MainLoopState loop;
  // The capture has to begin before RunGame, which writes the reason; GetCapturedStderr then ends
  // the capture as it returns the text.
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunGame(gGame, loop), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "kelvaro: the game cannot start: no window can be opened: tried x11 (x11 not "
            "available)\n");
  EXPECT_EQ(gGame.input, nullptr);
  EXPECT_EQ(platform.liveImages(), 0);
  EXPECT_TRUE(platform.draws.empty());
  UseBackend(nullptr);
}

TEST(StartUpAnswer, YesStartsFullScreen) {
  RecordingBackend platform;
  platform.answerYes = true;
  // The third present closes the window, which is what ends the loop inside RunGame and lets the
  // call return.
  platform.closeAfterPresents = 3;
  UseBackend(&platform);
  gGame = GameContext{};
  MainLoopState loop;
  EXPECT_EQ(RunGame(gGame, loop), 0);
  EXPECT_EQ(platform.windowed, 0);
  EXPECT_EQ(platform.presents, 3);
  EXPECT_EQ(platform.shutdowns, 1);
  EXPECT_EQ(gGame.input, nullptr);
  // The backend is a local of this test, so it is detached before it goes out of scope.
  UseBackend(nullptr);
}

TEST_F(CoreTest, FrameCountAdvancesInEveryScene) {
  for (SceneId scene : {SceneTitle, ScenePlay, SceneContinue, ScenePause}) {
    game.scene = scene;
    // Read afresh for each scene, because the same game carries its count on from one scene to the
    // next.
    int before = game.frameCount;
    game.Update();
    EXPECT_EQ(game.frameCount, before + 1) << "scene " << scene;
  }
}

// From 255 the first draw shows opacity 1 and the 255th shows 255. The loop runs one frame more,
// and that 256th draw must add no box.
TEST_F(CoreTest, WhiteFadeRisesThroughEveryOpacityThenStops) {
  game.whiteFade = 255;
  std::vector<int> opacities;
  for (int frame = 0; frame < 256; ++frame) {
    platform.draws.clear();
    game.Draw();
    for (const DrawCall& call : platform.draws) {
      // Draw issues other calls too; only a white box over the whole 640 x 480 screen counts as
      // the fade.
      if (call.op == DrawOp::FillBox && call.x == 0 && call.y == 0 && call.x2 == 640 &&
          call.y2 == 480 && call.colour == PackColor(255, 255, 255)) {
        EXPECT_EQ(call.blendMode, kBlendAlpha);
        opacities.push_back(call.blendValue);
      }
    }
  }
  // An assertion that stops the test, since the loop below indexes 255 entries.
  ASSERT_EQ(opacities.size(), 255u);
  for (int i = 0; i < 255; ++i) EXPECT_EQ(opacities[i], i + 1);
  EXPECT_EQ(platform.blendMode, kBlendNone);
}

// The stage clock stands for the rest of the scene: with the timer running, one update must leave
// it at 10.
TEST_F(CoreTest, HitTimerFreezesEverythingButThePlayer) {
  game.scene = ScenePlay;
  game.stage->stageTime = 10;
  game.player->hitTimer = 3;
  game.Update();
  EXPECT_EQ(game.stage->stageTime, 10);
}

TEST_F(CoreTest, ResetStageReplaysTheRandomStream) {
  game.ResetStage();
  std::vector<int> first;
  for (int i = 0; i < 8; ++i) first.push_back(RandomInt(359));
  // A value other than zero, so that the last check proves the reset clears the count.
  game.frameCount = 77;
  game.ResetStage();
  std::vector<int> second;
  for (int i = 0; i < 8; ++i) second.push_back(RandomInt(359));
  EXPECT_EQ(first, second);
  EXPECT_EQ(game.frameCount, 0);
}

TEST_F(CoreTest, ResetStageShowsTheLoadingMarksOnTheFrontBuffer) {
  // Drops what was drawn earlier, so that entries 0 and 1 are the first two draws of the reset
  // itself.
  platform.draws.clear();
  game.ResetStage();
  ASSERT_GE(platform.draws.size(), 2u);
  EXPECT_EQ(platform.draws[0].target, kDrawTargetFront);
  EXPECT_EQ(platform.draws[0].image, game.loadingLogo);
  EXPECT_EQ(platform.draws[0].x, 400);
  EXPECT_EQ(platform.draws[0].y, 336);
  EXPECT_EQ(platform.draws[1].image, game.loadingBar);
  EXPECT_EQ(platform.draws[1].blendValue, 127);
  // The reset must put the target back, or the next frames would be drawn straight to the front
  // buffer.
  EXPECT_EQ(platform.drawTarget, kDrawTargetBack);
}

TEST_F(CoreTest, FramesPerSecondCountsPassesBetweenMeasurements) {
  // With ticks as milliseconds, 70 passes take 1120, enough for one measurement over a second;
  // 1000 / 16 = 62.5 gives the range of 62 to 64.
  platform.ticksPerPresent = 16;
  EXPECT_EQ(game.framesPerSecond, 0);
  Passes(70);
  EXPECT_GE(game.framesPerSecond, 62);
  EXPECT_LE(game.framesPerSecond, 64);
}

// Radii 2 and 16 add up to 18: at distance 18 the circles only touch, which is no overlap, while
// 17.9 is one.
TEST(Helpers, CirclesOverlapIsStrict) {
  EXPECT_FALSE(CirclesOverlap(2, 16, 0, 0, 18, 0));
  EXPECT_TRUE(CirclesOverlap(2, 16, 0, 0, 17.9f, 0));
  EXPECT_TRUE(CirclesOverlap(2, 2, 5, 5, 5, 5));
}

TEST(Helpers, RandomIntStaysWithinItsInclusiveBound) {
  // A fixed seed gives the same draws on each run, and 20000 draws over four values leave no real
  // chance of missing either end.
  SeedRandom(7);
  bool sawZero = false, sawTop = false;
  for (int i = 0; i < 20000; ++i) {
    int value = RandomInt(3);
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 3);
    sawZero |= value == 0;
    sawTop |= value == 3;
  }
  EXPECT_TRUE(sawZero && sawTop);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(RandomInt(0), 0);
}

struct NumberCase {
  int digits;
  unsigned value;
  // The digits from left to right, each an index into the array of digit pictures.
  std::vector<int> shown;
};

TEST(Helpers, DrawNumberShowsZeroPaddedDigits12PixelsApart) {
  RecordingBackend platform;
  platform.missingImageWidth = 16;
  platform.missingImageHeight = 16;
  UseBackend(&platform);
  ImageHandle digits[10];
  for (ImageHandle& digit : digits) digit = LoadImageFile("no such digit");
  // Short values are padded with zeros, values too large for the digits show all nines (10000 in
  // four digits is 9999), and zero digits draw nothing.
  const NumberCase cases[] = {
      {2, 5, {0, 5}},           {4, 7, {0, 0, 0, 7}}, {4, 123, {0, 1, 2, 3}},
      {4, 10000, {9, 9, 9, 9}}, {2, 123, {9, 9}},     {0, 5, {}},
  };
  for (const NumberCase& c : cases) {
    platform.draws.clear();
    DrawNumber(c.digits, 100, 50, c.value, digits);
    ASSERT_EQ(platform.draws.size(), c.shown.size()) << c.value;
    for (size_t k = 0; k < c.shown.size(); ++k) {
      EXPECT_EQ(platform.draws[k].image, digits[c.shown[k]]) << c.value << " digit " << k;
      EXPECT_EQ(platform.draws[k].x, 100 + 12 * static_cast<int>(k));
      EXPECT_EQ(platform.draws[k].y, 50);
    }
  }
  UseBackend(nullptr);
}

// The middle column is 320: 100 pixels start at 320 - 50 = 270, and 101 pixels also start at 270
// because the odd half pixel is dropped.
TEST(Helpers, DrawCentredTextCentresOnTheMiddleColumn) {
  RecordingBackend platform;
  UseBackend(&platform);
  FontHandle font = CreateFontToHandle("Georgia", 24, 8, 3);
  platform.textWidthPerByte = 10;
  DrawCentredText("0123456789", font, 204, 0);  // 100 pixels
  platform.textWidthPerByte = 1;
  DrawCentredText(std::string(101, 'x').c_str(), font, 204, 0);  // 101 pixels
  ASSERT_EQ(platform.draws.size(), 2u);
  EXPECT_EQ(platform.draws[0].x, 270);
  EXPECT_EQ(platform.draws[1].x, 270);
  EXPECT_EQ(platform.draws[0].y, 204);
  UseBackend(nullptr);
}
