// The title screen: a fresh press of the focus button starts a game, nothing else does.
#include "menus/title.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/bgm.h"
#include "audio/sound.h"
#include "profile/key_names.h"
#include "tests/game_fixture.h"
#include "tests/temp_folder.h"

namespace {
// Members of this class are built after the GameFixture part and destroyed before it, so the
// working folder is entered before SetUp runs and left only after TearDown.
class TitleTest : public GameFixture {
 protected:
  void SetUp() override {
    folder.TouchGameSounds();
    GameFixture::SetUp();
  }
  // Searches the whole sound log since the last ClearLog, so a test that has already started a
  // game must clear the log before it asks again.
  bool StageMusicLoaded() const {
    for (const SoundEvent& event : platform.sounds) {
      if (event.op == SoundOp::Load && event.path == "bgm.wav") return true;
    }
    return false;
  }

  TempWorkFolder folder;
};
}  // namespace

TEST_F(TitleTest, DrawsTheTitlePictureOpaqueThenTheHintsOverIt) {
  Pass();
  // One picture and three hint lines. This is an ASSERT because the indexing below, up to
  // draws[3], needs all four.
  ASSERT_EQ(platform.draws.size(), 4u);
  EXPECT_EQ(platform.draws[0].image, game.title->titlePicture);
  EXPECT_EQ(platform.draws[0].transparent, 0);
  const RecordingBackend::ImageInfo* picture = platform.Image(game.title->titlePicture);
  EXPECT_EQ(picture->path, "zelvor\\title.tga");
  EXPECT_EQ(picture->width, 640);
  EXPECT_EQ(picture->height, 480);
  // The player's own keys, each named once: options on its own line, not in the key line.
  const std::string lines[] = {"Press Shift to start",
                               "O: options and spell practice    R: replays",
                               "Arrows: move    Shift: focus    Esc: pause    P: screenshot"};
  const int lineY[] = {392, 427, 452};
  for (int i = 0; i < 3; ++i) {
    const DrawCall& text = platform.draws[1 + i];
    ASSERT_EQ(text.op, DrawOp::Text);
    EXPECT_EQ(text.text, lines[i]);
    EXPECT_EQ(text.y, lineY[i]);
    // Centred on the 640-wide screen: at 8 pixels a byte, the 20 bytes of "Press Shift to start"
    // would be 160 wide and begin at 320 - 80 = 240.
    EXPECT_EQ(text.x, 320 - static_cast<int>(lines[i].size()) * platform.textWidthPerByte / 2);
  }
}

// The hints follow the bindings and the device in hand, in the player's language.
TEST_F(TitleTest, HintsNameTheKeysThePlayerHas) {
  struct HintCase {
    const char* what;
    std::function<void(Settings&)> change;
    bool pad;
    std::vector<std::string> lines;
  };
  // Each case gives the full text of all three lines. In the pad case the screenshot is still
  // named by its key, P, while the other actions take the pad's names.
  const std::vector<HintCase> cases = {
      {"focus moved to Z, no screenshot key, W A S D",
       [](Settings& s) {
         s.keys[ActionFocus][0] = KeyFromName("Z");
         // -1 leaves the action without a key, and its whole entry then drops out of the key line.
         s.keys[ActionScreenshot][0] = -1;
         // The hint lists up, down, left, right, hence W/S/A/D whatever the order of these
         // assignments.
         s.keys[ActionUp][0] = KeyFromName("W");
         s.keys[ActionLeft][0] = KeyFromName("A");
         s.keys[ActionDown][0] = KeyFromName("S");
         s.keys[ActionRight][0] = KeyFromName("D");
       },
       false,
       {"Press Z to start", "O: options and spell practice    R: replays",
        "W/S/A/D: move    Z: focus    Esc: pause"}},
      {"the pad in hand",
       [](Settings&) {},
       true,
       {"Press Button2 to start", "Button10: options and spell practice    Button4: replays",
        "Stick: move    Button2: focus    Button9: pause    P: screenshot"}},
      {"Japanese",
       [](Settings& s) { s.language = Language::Japanese; },
       false,
       {"Shift\x82\xc5\x83\x58\x83\x5e\x81\x5b\x83\x67",
        "O\x81\x46\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93\x82\xc6\x83\x58\x83\x79"
        "\x83\x8b\x82\xcc\x97\xfb\x8f\x4b    R\x81\x46\x83\x8a\x83\x76\x83\x8c\x83\x43",
        "\x96\xee\x88\xf3\x83\x4c\x81\x5b\x81\x46\x88\xda\x93\xae    Shift\x81\x46\x92\xe1"
        "\x91\xac    Esc\x81\x46\x83\x7c\x81\x5b\x83\x59    P\x81\x46\x89\xe6\x96\xca\x8e\xca"
        "\x90\x5e"}},
  };
  for (const HintCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh defaults for each case, so one case's bindings or language never reach the next.
    Settings settings;
    c.change(settings);
    TitleHints hints;
    DescribeTitleHints(settings, c.pad, hints);
    EXPECT_EQ(hints.start, c.lines[0]);
    EXPECT_EQ(hints.options, c.lines[1]);
    EXPECT_EQ(hints.keys, c.lines[2]);
  }
}

// A press on the pad turns the title's hints to the pad's names; a key press turns them back.
TEST_F(TitleTest, TheDeviceLastUsedNamesTheControls) {
  // Clearing first makes draws[1] the first text of this pass, after the picture at draws[0]. With
  // fewer than two draws the empty string fails the comparison instead of reading past the end.
  auto promptAfterPass = [&] {
    platform.ClearLog();
    Pass();
    return platform.draws.size() > 1 ? platform.draws[1].text : std::string();
  };
  EXPECT_EQ(promptAfterPass(), "Press Shift to start");
  platform.padBits[0] = 1;  // the stick down: a direction, not a start
  EXPECT_EQ(promptAfterPass(), "Press Button2 to start");
  // Letting go of the stick is no key press, so the pad's names stay.
  platform.padBits[0] = 0;
  EXPECT_EQ(promptAfterPass(), "Press Button2 to start");
  // An arrow rather than Shift, which would start a game and take the title away.
  platform.PressKey(kKeyDown, true);
  EXPECT_EQ(promptAfterPass(), "Press Shift to start");
  platform.PressKey(kKeyDown, false);
  EXPECT_EQ(game.scene, SceneTitle);
}

struct StartCase {
  int passesBefore;
  bool okHeard;  // the effect spacing counts from frame 0: the first two frames are silent
};

TEST_F(TitleTest, FocusPressStartsAGame) {
  for (StartCase c : {StartCase{0, false}, StartCase{1, false}, StartCase{2, true}}) {
    SCOPED_TRACE(c.passesBefore);
    game.ReturnToTitle();
    // The cases share one game, so the count goes back to 0 to make passesBefore count from the
    // start of the effect spacing.
    game.frameCount = 0;
    game.sound->ApplyEffectVolume();
    // Leftovers of an earlier run: the checks on lives and graze below hold only if starting a
    // game resets both.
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
  // This pass lets the game see the key down before the title returns, so that there it is a held
  // key and not a fresh press.
  Pass();
  game.ReturnToTitle();
  // Drops the first game's load of bgm.wav, which StageMusicLoaded would otherwise still find.
  platform.ClearLog();
  Passes(5);
  EXPECT_EQ(game.scene, SceneTitle);
  EXPECT_FALSE(StageMusicLoaded());

  platform.PressKey(kKeyLeftShift, false);
  // The release needs a pass of its own to be seen; only then does the next press count as fresh.
  Pass();
  StartGame();
  EXPECT_EQ(game.scene, ScenePlay);
}

TEST_F(TitleTest, PauseAndArrowsDoNothing) {
  // Gets past the silent first two frames, in which a wrongly started effect would go unheard and
  // the check below would prove nothing.
  Passes(3);
  platform.ClearLog();
  int frameBefore = game.frameCount;
  for (int key : {kKeyEscape, kKeyUp, kKeyDown, kKeyLeft, kKeyRight}) {
    Tap(key);
    Pass();
  }
  EXPECT_EQ(game.scene, SceneTitle);
  // Five keys, each with a Tap and a Pass: the total of 10 counts one frame for the Tap itself.
  EXPECT_EQ(game.frameCount, frameBefore + 10);
  for (const SoundEvent& event : platform.sounds) {
    EXPECT_NE(event.op, SoundOp::Start) << "sound " << event.sound;
    EXPECT_NE(event.op, SoundOp::Load) << event.path;
  }
}

// The page under the game names every control, F11 included, and follows a rebinding.
TEST_F(TitleTest, ThePageLineNamesEveryControlAndFollowsTheBindings) {
  Pass();
  EXPECT_EQ(platform.controlsLine,
            "Arrows: move\tShift: focus, start, confirm\tEsc: pause, back\tP: screenshot\t"
            "O: options\tF11: full screen");
  // Changes the live settings directly; the next pass has to rebuild the line from them, with the
  // old key's name gone from it entirely.
  game.profile.settings.keys[ActionFocus][0] = KeyFromName("Z");
  Pass();
  EXPECT_NE(platform.controlsLine.find("Z: focus, start, confirm"), std::string::npos);
  EXPECT_EQ(platform.controlsLine.find("Shift"), std::string::npos);
}
