// The options screen, headless: reached from the title, moved through like the menus, every
// change applied at once, keys and pad buttons rebound by pressing them, settings reaching
// the input and written to the settings file.
#include "menus/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "audio/bgm.h"
#include "audio/sound.h"
#include "input/input.h"
#include "menus/title.h"
#include "profile/apply_settings.h"
#include "profile/key_names.h"
#include "tests/game_fixture.h"
#include "tests/temp_folder.h"

namespace {
constexpr int kKeyO = 0x18, kKeyZ = 0x2c, kKeyX = 0x2d;

class OptionsTest : public GameFixture {
 protected:
  void SetUp() override {
    folder.TouchGameSounds();
    GameFixture::SetUp();
    Passes(3);  // past the first frames, where the effect spacing keeps every effect silent
  }
  // The settings file lives in the test's own folder, never in the tester's.
  void BeforeStartUp() override {
    game.profile.settingsFile.SetPath(folder.Utf8("config/kelvaro").c_str(), "settings.ini");
    game.profile.settingsFile.messages = nullptr;
    // Texts as wide as the desktop's faces draw them, near enough: long lines fit as there.
    platform.textWidthPercentOfSize = 50;
  }
  // Holds the keys for one pass, lets them go, and passes once more with nothing held.
  void Press(std::initializer_list<int> keys) {
    for (int key : keys) platform.PressKey(key, true);
    Pass();
    for (int key : keys) platform.PressKey(key, false);
    Pass();
  }
  void PressTimes(int key, int times) {
    for (int i = 0; i < times; ++i) Press({key});
  }
  void OpenOptions() {
    Press({kKeyO});
    ASSERT_EQ(game.scene, SceneOptions);
  }
  OptionsScreen& screen() { return *game.options; }
  // From the title to the controls page, the cursor on `action`.
  void OpenControlsAt(int action) {
    OpenOptions();
    PressTimes(kKeyDown, OptionsScreen::LineControls);
    Press({kKeyLeftShift});
    ASSERT_EQ(screen().page, OptionsScreen::Page::Controls);
    PressTimes(kKeyDown, action);
  }
  std::vector<int> Keys(int action) const {
    std::vector<int> keys;
    for (int key : game.profile.settings.keys[action]) {
      if (key >= 0) keys.push_back(key);
    }
    return keys;
  }
  // Confirms the highlighted action, then presses `key` as the new one.
  void Rebind(int key) {
    Press({kKeyLeftShift});
    ASSERT_EQ(screen().capturing, screen().cursor);
    Press({key});
  }
  bool Drew(const std::string& text) const {
    return std::any_of(platform.draws.begin(), platform.draws.end(), [&](const DrawCall& call) {
      return call.op == DrawOp::Text && call.text == text;
    });
  }
  bool WroteSettings() const { return !folder.Read("config/kelvaro/settings.ini").empty(); }

  TempWorkFolder folder;
};
}  // namespace

TEST_F(OptionsTest, OReachesTheOptionsAndTheOtherKeysKeepTheirRoles) {
  platform.ClearLog();
  OpenOptions();
  EXPECT_EQ(EffectStarts(EffectOk), 1);
  Press({kKeyEscape});
  EXPECT_EQ(game.scene, SceneTitle);
  EXPECT_EQ(EffectStarts(EffectCancel), 1);
  // Back at the title, Shift starts a game as ever, and O means nothing in play.
  StartGame();
  EXPECT_EQ(game.scene, ScenePlay);
  Press({kKeyO});
  EXPECT_EQ(game.scene, ScenePlay);
}

TEST_F(OptionsTest, DrawnOverTheTitlesArtWithAMarkAtTheChosenLine) {
  OpenOptions();
  Pass();
  // The title's sky and sea whole, then an opaque panel over them that holds every line: none of
  // the title's lettering shows through.
  ASSERT_FALSE(platform.draws.empty());
  EXPECT_EQ(platform.draws[0].image, game.title->titlePicture);
  EXPECT_EQ(platform.draws[0].blendMode, kBlendNone);
  auto panel = std::find_if(platform.draws.begin(), platform.draws.end(), [](const DrawCall& c) {
    return c.op == DrawOp::FillBox && c.filled == 1 && c.x2 - c.x >= 500 && c.y2 - c.y >= 400;
  });
  ASSERT_NE(panel, platform.draws.end());
  EXPECT_EQ(panel->blendMode, kBlendNone);
  int texts = 0;
  for (const DrawCall& call : platform.draws) {
    if (call.op != DrawOp::Text) continue;
    ++texts;
    EXPECT_GE(call.x, panel->x);
    EXPECT_GE(call.y, panel->y);
    EXPECT_LT(call.y, panel->y2);
    // Drawn opaque, its colour as it is: no text is faded into blur at 1x.
    EXPECT_EQ(call.blendMode, kBlendNone) << call.text;
    EXPECT_EQ(platform.fonts[static_cast<size_t>(call.font)].face, "Georgia/IPAexGothic");
  }
  EXPECT_GE(texts, 19);  // ten labels, seven values, the heading and the foot
  EXPECT_TRUE(Drew("Display at start"));
  EXPECT_TRUE(Drew("Ask"));

  // The mark: small boxes left of the labels, level with the highlighted one only.
  auto markedLines = [&] {
    std::vector<std::string> marked;
    for (const DrawCall& label : platform.draws) {
      if (label.op != DrawOp::Text || label.x > 200 || label.y < 60 || label.y > 380) continue;
      bool mark = std::any_of(platform.draws.begin(), platform.draws.end(), [&](const DrawCall& c) {
        return c.op == DrawOp::FillBox && c.filled == 1 && c.x2 <= label.x && c.x2 - c.x <= 12 &&
               c.y >= label.y && c.y < label.y + OptionsScreen::kLineSize;
      });
      if (mark) marked.push_back(label.text);
    }
    return marked;
  };
  EXPECT_EQ(markedLines(), std::vector<std::string>{"Display at start"});
  std::vector<uint32_t> colours;
  for (const DrawCall& call : platform.draws) {
    if (call.op == DrawOp::Text && (call.text == "Display at start" || call.text == "Picture"))
      colours.push_back(call.colour);
  }
  ASSERT_EQ(colours.size(), 2u);
  EXPECT_EQ(colours[0], PackColor(255, 255, 255));  // the highlighted line is the brightest
  EXPECT_NE(colours[1], colours[0]);
  Press({kKeyDown});
  Pass();
  EXPECT_EQ(markedLines(), std::vector<std::string>{"Window size"});

  // Up from the first line wraps to the last; a held direction repeats as in the menus.
  Press({kKeyUp});
  platform.ClearLog();
  Press({kKeyUp});
  EXPECT_EQ(screen().cursor, OptionsScreen::kMainLines - 1);
  EXPECT_EQ(EffectStarts(EffectCursor), 1);
  platform.PressKey(kKeyDown, true);
  std::vector<int> moves;
  for (int pass = 1; pass <= 36; ++pass) {
    int before = screen().cursor;
    Pass();
    if (screen().cursor != before) moves.push_back(pass);
  }
  platform.PressKey(kKeyDown, false);
  EXPECT_EQ(moves, (std::vector<int>{1, 25, 30, 35}));
}

// A window size the screen has no room for says so, and what the window takes instead.
TEST_F(OptionsTest, AWindowSizeTooLargeForTheScreenSaysSo) {
  struct Case {
    const char* what;
    Language language;
    int scale, largest;
    const char* shown;
  };
  const Case cases[] = {
      {"too large", Language::English, 3, 2, "3x (too large for this screen: 2x)"},
      {"fits", Language::English, 2, 2, "2x"},
      {"the largest not known", Language::English, 5, 0, "5x"},
      {"automatic", Language::English, 0, 2, "Auto"},
      // 3倍（この画面には大きすぎます：2倍）
      {"too large, in Japanese", Language::Japanese, 3, 2,
       "3\x94\x7b\x81\x69\x82\xb1\x82\xcc\x89\xe6\x96\xca\x82\xc9\x82\xcd\x91\xe5\x82\xab\x82\xb7"
       "\x82"
       "\xac\x82\xdc\x82\xb7\x81\x46"
       "2\x94\x7b\x81\x6a"},
  };
  OpenOptions();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game.profile.settings.language = c.language;
    game.profile.settings.windowScale = c.scale;
    platform.largestWindowScale = c.largest;
    Pass();
    EXPECT_TRUE(Drew(c.shown));
  }
  // The setting keeps what the player chose: a larger screen later takes it.
  EXPECT_EQ(game.profile.settings.windowScale, 3);
}

// Vsync asked for where the picture cannot wait for the retrace says so; the choice is kept.
TEST_F(OptionsTest, VsyncThatCannotApplySaysSo) {
  struct Case {
    const char* what;
    Language language;
    bool chosen, inEffect;
    const char* shown;
  };
  const Case cases[] = {
      {"on and waiting", Language::English, true, true, "On"},
      {"on, not possible", Language::English, true, false, "On (not possible here: off)"},
      {"off", Language::English, false, false, "Off"},
      // オン（ここでは使えません：オフ）
      {"on, not possible, in Japanese", Language::Japanese, true, false,
       "\x83\x49\x83\x93\x81\x69\x82\xb1\x82\xb1\x82\xc5\x82\xcd\x8e\x67\x82\xa6\x82\xdc\x82"
       "\xb9\x82\xf1\x81\x46\x83\x49\x83\x74\x81\x6a"},
  };
  OpenOptions();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game.profile.settings.language = c.language;
    game.profile.settings.vsync = c.chosen;
    platform.vsyncInEffect = c.inEffect;
    Pass();
    EXPECT_TRUE(Drew(c.shown));
  }
  EXPECT_TRUE(game.profile.settings.vsync);
}

TEST_F(OptionsTest, VolumesChangeAtOnceAndTheEffectsAreHeardAtTheNewLevel) {
  OpenOptions();
  PressTimes(kKeyDown, OptionsScreen::LineMusic);
  Press({kKeyRight});  // already at 100: nothing moves, nothing sounds
  EXPECT_EQ(platform.masterMusic, 100);
  Press({kKeyLeft});
  Press({kKeyLeft});
  EXPECT_EQ(game.profile.settings.musicVolume, 90);
  EXPECT_EQ(platform.masterMusic, 90);
  // The title music plays on, heard at 90 % of its own volume.
  EXPECT_EQ(platform.EffectiveVolume(game.bgm->musicSlots[MusicTitle]), 255 * 90 / 100);

  Press({kKeyDown});
  platform.ClearLog();
  std::vector<int> heardAt;
  for (int step = 0; step < 3; ++step) {
    size_t before = platform.sounds.size();
    Press({kKeyLeft});
    for (size_t i = before; i < platform.sounds.size(); ++i) {
      if (platform.sounds[i].op == SoundOp::Start &&
          platform.sounds[i].sound == game.sound->effectHandles[EffectCursor]) {
        heardAt.push_back(platform.masterEffects);
      }
    }
  }
  EXPECT_EQ(heardAt, (std::vector<int>{95, 90, 85}));
  EXPECT_EQ(platform.EffectiveVolume(game.sound->effectHandles[EffectOk]), 255 * 85 / 100);
  EXPECT_EQ(game.profile.settings.musicVolume, 90);  // the other volume stays
}

TEST_F(OptionsTest, DisplayChangesReachThePlatformAtOnce) {
  // The platform starts with the display's choices it was made with (the settings under what
  // the environment forces): start-up itself sends none.
  EXPECT_EQ(platform.displayPreferenceChanges, 0);
  OpenOptions();
  platform.ClearLog();
  Press({kKeyRight});
  EXPECT_EQ(game.profile.settings.display, DisplayMode::Window);
  Press({kKeyRight});
  EXPECT_EQ(game.profile.settings.display, DisplayMode::FullScreen);
  EXPECT_EQ(platform.calls,
            (std::vector<std::string>{"ChangeWindowMode(1)", "ChangeWindowMode(0)"}));
  Press({kKeyDown});
  Press({kKeyRight});
  Press({kKeyRight});
  EXPECT_EQ(platform.displayPreferences.windowScale, 2);
  Press({kKeyLeft});
  Press({kKeyLeft});
  Press({kKeyLeft});
  EXPECT_EQ(platform.displayPreferences.windowScale, kMaxWindowScale);
  Press({kKeyDown});
  Press({kKeyRight});
  EXPECT_EQ(platform.displayPreferences.scaling, ScalingChoice::Sharp);
  Press({kKeyDown});
  Press({kKeyLeftShift});  // confirm steps a value as right does
  EXPECT_FALSE(platform.displayPreferences.vsync);
}

TEST_F(OptionsTest, AKeyPressedWhileRebindingJoinsTheActionAndReachesTheInput) {
  OpenControlsAt(ActionFocus);
  Rebind(kKeyZ);
  EXPECT_EQ(Keys(ActionFocus), (std::vector<int>{kKeyLeftShift, kKeyZ}));
  EXPECT_EQ(screen().capturing, -1);
  // Z now does all that Shift does: back at the title it starts a game.
  Press({kKeyEscape});
  Press({kKeyEscape});
  ASSERT_EQ(game.scene, SceneTitle);
  platform.PressKey(kKeyZ, true);
  Pass();
  EXPECT_TRUE(game.input->IsHeld(ButtonFocus));
  EXPECT_EQ(game.scene, ScenePlay);
  platform.PressKey(kKeyZ, false);
  // The change was written when the player left the options.
  EXPECT_NE(folder.Read("config/kelvaro/settings.ini").find("focus = LeftShift, Z\n"),
            std::string::npos);
}

TEST_F(OptionsTest, RebindingRefusesClashesAndTakesOffAKeyPressedAgain) {
  OpenControlsAt(ActionFocus);
  Rebind(kKeyZ);
  struct Case {
    const char* what;
    int action;
    int key;
    std::vector<int> focusAfter, pauseAfter;
    const char* note;  // nullptr: the key was taken
  };
  const Case cases[] = {
      {"a key of another action",
       ActionPause,
       kKeyZ,
       {kKeyLeftShift, kKeyZ},
       {kKeyEscape},
       "Z is already used for Focus / confirm"},
      {"a key the action has: taken off",
       ActionFocus,
       kKeyZ,
       {kKeyLeftShift},
       {kKeyEscape},
       nullptr},
      {"the last key of an action",
       ActionFocus,
       kKeyLeftShift,
       {kKeyLeftShift},
       {kKeyEscape},
       "Focus / confirm needs at least one key"},
      {"a new key for pause", ActionPause, kKeyX, {kKeyLeftShift}, {kKeyEscape, kKeyX}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen().noteFrames = 0;
    screen().cursor = c.action;
    Rebind(c.key);
    EXPECT_EQ(Keys(ActionFocus), c.focusAfter);
    EXPECT_EQ(Keys(ActionPause), c.pauseAfter);
    if (c.note != nullptr) {
      EXPECT_GT(screen().noteFrames, 0);
      EXPECT_STREQ(screen().note, c.note);
    }
    EXPECT_EQ(screen().capturing, -1);
  }
}

// The prompt counts the seconds down, and says they are seconds; the foot says how a key is
// taken off.
TEST_F(OptionsTest, ARebindingCountsItsFiveSecondsDownThenGivesUp) {
  struct Case {
    Language language;
    int passes;  // after the rebinding began
    const char* prompt;
  };
  const Case cases[] = {
      {Language::English, 1, "Press a key or pad button for Up (5 s)"},
      {Language::English, 61, "Press a key or pad button for Up (4 s)"},
      {Language::English, 299, "Press a key or pad button for Up (1 s)"},
      // 「上」のキーかボタンを押す（あと3秒）
      {Language::Japanese, 121,
       "\x81\x75\x8f\xe3\x81\x76\x82\xcc\x83\x4c\x81\x5b\x82\xa9\x83\x7b\x83\x5e\x83\x93\x82\xf0"
       "\x89\x9f\x82\xb7\x81\x69\x82\xa0\x82\xc6"
       "3\x95\x62\x81\x6a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    game.profile.settings.language = c.language;
    OpenControlsAt(ActionUp);
    platform.PressKey(kKeyLeftShift, true);
    Pass();
    platform.PressKey(kKeyLeftShift, false);
    ASSERT_EQ(screen().capturing, ActionUp);
    Passes(c.passes);
    EXPECT_TRUE(Drew(c.prompt));
    if (c.language == Language::English) {
      EXPECT_TRUE(Drew("Pressing a key or button it already has takes that one off"));
    }
    Passes(OptionsScreen::kCaptureFrames - c.passes);
    EXPECT_EQ(screen().capturing, -1);
    EXPECT_EQ(Keys(ActionUp), std::vector<int>{kKeyUp});
    Pass();
    Press({kKeyEscape});
    Press({kKeyEscape});
    ASSERT_EQ(game.scene, SceneTitle);
  }
}

// F11 while a rebinding waits: the platform was told to hand it over as a key and switch
// nothing, and the rebinding refuses it, the action's keys as they were.
TEST_F(OptionsTest, F11DuringARebindingNeitherBindsNorSwitches) {
  OpenControlsAt(ActionPause);
  EXPECT_FALSE(platform.everyKeyToGame);  // outside a rebinding F11 switches as ever
  Press({kKeyLeftShift});
  ASSERT_EQ(screen().capturing, ActionPause);
  EXPECT_TRUE(platform.everyKeyToGame);
  platform.ClearLog();
  Press({kKeyF11});
  EXPECT_EQ(screen().capturing, -1);
  EXPECT_EQ(Keys(ActionPause), std::vector<int>{kKeyEscape});
  EXPECT_STREQ(screen().note, "F11 is kept for switching full screen");
  EXPECT_TRUE(platform.calls.empty());  // no ChangeWindowMode from the game either
  EXPECT_FALSE(platform.everyKeyToGame);
  EXPECT_EQ(EffectStarts(EffectCancel), 1);
  // A rebinding that runs out hands the keys back too.
  Press({kKeyLeftShift});
  EXPECT_TRUE(platform.everyKeyToGame);
  Passes(OptionsScreen::kCaptureFrames);
  EXPECT_FALSE(platform.everyKeyToGame);
}

TEST_F(OptionsTest, PadButtonsRebindAndMoveThroughTheScreen) {
  OpenOptions();
  // The stick moves the cursor and the second button confirms, as keys do.
  platform.padBits[0] = 1;
  Pass();
  platform.padBits[0] = 0;
  Pass();
  EXPECT_EQ(screen().cursor, 1);
  screen().cursor = OptionsScreen::LineControls;
  platform.padBits[0] = 32;
  Pass();
  platform.padBits[0] = 0;
  Pass();
  ASSERT_EQ(screen().page, OptionsScreen::Page::Controls);

  screen().cursor = ActionPause;
  Press({kKeyLeftShift});
  platform.padBits[0] = 16 << 4;  // button 5, bound to nothing
  Pass();
  platform.padBits[0] = 0;
  Pass();
  EXPECT_EQ(game.profile.settings.padBits[ActionPause], 16 << 8 | 16 << 4);
  platform.padBits[0] = 16 << 4;
  game.input->Poll();
  EXPECT_TRUE(game.input->IsHeld(ButtonPause));
  platform.padBits[0] = 0;
  game.input->Poll();
  // A pad button another action has is refused.
  Press({kKeyLeftShift});
  platform.padBits[0] = 32;
  Pass();
  platform.padBits[0] = 0;
  Pass();
  EXPECT_STREQ(screen().note, "Pad Button2 is already used for Focus / confirm");
  EXPECT_EQ(game.profile.settings.padBits[ActionFocus], 32);
}

// "Reset to the defaults" asks once: the second confirm resets, the pause button or a step
// of the cursor keeps the bindings.
TEST_F(OptionsTest, ResetAsksOnceThenPutsKeysAndPadBack) {
  struct Case {
    const char* what;
    int answer;
    bool reset;
    OptionsScreen::Page pageAfter;
    int cursorAfter;
    const char* note;
  };
  const Case cases[] = {
      {"confirmed", kKeyLeftShift, true, OptionsScreen::Page::Controls,
       OptionsScreen::kLineResetControls, "Keys and pad are back to the defaults"},
      {"refused", kKeyEscape, false, OptionsScreen::Page::Controls,
       OptionsScreen::kLineResetControls, "The keys and pad buttons stay as they are"},
      {"moved away", kKeyDown, false, OptionsScreen::Page::Controls,
       OptionsScreen::kLineControlsBack, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenControlsAt(ActionFocus);
    Rebind(kKeyZ);
    game.profile.settings.padBits[ActionUp] = 16 << 5;
    screen().cursor = OptionsScreen::kLineResetControls;
    screen().noteFrames = 0;
    Press({kKeyLeftShift});
    // Nothing is reset yet: the question is on the screen, naming the player's keys.
    EXPECT_EQ(Keys(ActionFocus), (std::vector<int>{kKeyLeftShift, kKeyZ}));
    EXPECT_TRUE(screen().confirmingReset);
    EXPECT_TRUE(Drew("Reset every key and pad button?   Shift: reset   Esc: keep them"));
    Press({c.answer});
    EXPECT_FALSE(screen().confirmingReset);
    EXPECT_EQ(screen().page, c.pageAfter);
    EXPECT_EQ(screen().cursor, c.cursorAfter);
    Settings defaults;
    if (c.reset) {
      for (int a = 0; a < kActions; ++a) {
        EXPECT_EQ(Keys(a), std::vector<int>{defaults.keys[a][0]});
        EXPECT_EQ(game.profile.settings.padBits[a], defaults.padBits[a]);
      }
      EXPECT_EQ(game.input->extraKeys[ButtonFocus][0], -1);
    } else {
      EXPECT_EQ(Keys(ActionFocus), (std::vector<int>{kKeyLeftShift, kKeyZ}));
      EXPECT_EQ(game.profile.settings.padBits[ActionUp], 16 << 5);
    }
    if (c.note != nullptr) {
      EXPECT_STREQ(screen().note, c.note);
    }
    // Back to the title for the next case, with the defaults again.
    game.profile.settings.ResetControls();
    BindControls(game.profile.settings, *game.input);
    while (game.scene == SceneOptions) Press({kKeyEscape});
  }
}

// In the page the window's choices mean nothing: their lines are neither drawn nor reached,
// and the others close up.
TEST_F(OptionsTest, LinesThePlatformDoesNotOfferAreHidden) {
  platform.offersWindowChoices = false;
  OpenOptions();
  Pass();
  EXPECT_EQ(screen().cursor, OptionsScreen::LinePicture);
  for (const char* hidden : {"Display at start", "Window size", "Vsync", "Ask", "On"}) {
    EXPECT_FALSE(Drew(hidden)) << hidden;
  }
  std::vector<int> labelRows;
  for (const DrawCall& call : platform.draws) {
    if (call.op == DrawOp::Text && call.x < 200 && call.y > 60 && call.y < 380)
      labelRows.push_back(call.y);
  }
  ASSERT_EQ(labelRows.size(), 8u);
  for (size_t i = 1; i < labelRows.size(); ++i) {
    EXPECT_EQ(labelRows[i] - labelRows[i - 1], OptionsScreen::kLineHeight);
  }
  // Round the page each way: the eight shown lines, each once.
  std::vector<int> down, up;
  for (int i = 0; i < 8; ++i) {
    Press({kKeyDown});
    down.push_back(screen().cursor);
  }
  for (int i = 0; i < 8; ++i) {
    Press({kKeyUp});
    up.push_back(screen().cursor);
  }
  using O = OptionsScreen;
  EXPECT_EQ(down, (std::vector<int>{O::LineMusic, O::LineEffects, O::LineLanguage, O::LineControls,
                                    O::LinePractice, O::LineReplays, O::LineBackToTitle,
                                    O::LinePicture}));
  EXPECT_EQ(up,
            (std::vector<int>{O::LineBackToTitle, O::LineReplays, O::LinePractice, O::LineControls,
                              O::LineLanguage, O::LineEffects, O::LineMusic, O::LinePicture}));
  // Left and right on the picture line still change it.
  Press({kKeyRight});
  EXPECT_EQ(game.profile.settings.picture, Picture::Sharp);
}

TEST_F(OptionsTest, NoRebindingInARecordedRun) {
  screen().rebindingAllowed = false;
  OpenControlsAt(ActionFocus);
  Press({kKeyLeftShift});
  EXPECT_EQ(screen().capturing, -1);
  EXPECT_STREQ(screen().note, "Keys stay as they are in a recorded run");
}

TEST_F(OptionsTest, NothingIsWrittenUntilSomethingChanges) {
  OpenOptions();
  PressTimes(kKeyDown, 3);
  Press({kKeyEscape});
  EXPECT_FALSE(WroteSettings());
  OpenOptions();
  PressTimes(kKeyDown, OptionsScreen::LineEffects);
  Press({kKeyLeft});
  // Written a moment after the last change, while the screen is still open.
  Passes(Profile::kSettleUpdates);
  EXPECT_EQ(game.scene, SceneOptions);
  EXPECT_NE(folder.Read("config/kelvaro/settings.ini").find("effects = 95\n"), std::string::npos);
}

TEST_F(OptionsTest, TheLanguageSettingGoesEnglishThenEnglishEverywhereThenJapanese) {
  OpenOptions();
  PressTimes(kKeyDown, OptionsScreen::LineLanguage);
  Press({kKeyRight});
  Pass();
  EXPECT_EQ(game.profile.settings.language, Language::EnglishEverywhere);
  EXPECT_TRUE(Drew("Options"));
  EXPECT_TRUE(Drew("English, game menus too"));
  Press({kKeyRight});
  Pass();
  EXPECT_EQ(game.profile.settings.language, Language::Japanese);
  EXPECT_TRUE(Drew("\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93"));  // オプション
  EXPECT_TRUE(Drew("\x93\xfa\x96\x7b\x8c\xea"));                  // 日本語
  EXPECT_FALSE(Drew("Options"));
  Press({kKeyRight});
  Pass();
  EXPECT_EQ(game.profile.settings.language, Language::English);
  // And back the other way.
  Press({kKeyLeft});
  Pass();
  EXPECT_EQ(game.profile.settings.language, Language::Japanese);
}

namespace {
// A game given settings before it starts, as the program reads them from the file.
class SettingsAtStartTest : public OptionsTest {
 protected:
  void BeforeStartUp() override {
    OptionsTest::BeforeStartUp();
    game.profile.settings = given;
    game.windowedThisRun = windowedThisRun;
  }
  Settings given;
  int windowedThisRun = -1;
};

class DisplayAtStartTest : public SettingsAtStartTest,
                           public ::testing::WithParamInterface<std::tuple<DisplayMode, int>> {
 protected:
  void SetUp() override {
    given.display = std::get<0>(GetParam());
    windowedThisRun = std::get<1>(GetParam());
    SettingsAtStartTest::SetUp();
  }
};
}  // namespace

// The question is asked only when neither the command line nor the settings answer it.
TEST_P(DisplayAtStartTest, TheQuestionIsAskedOnlyWhenNothingAnswersIt) {
  auto [display, answer] = GetParam();
  bool asked = std::count(platform.calls.begin(), platform.calls.end(), "AskYesNo") == 1;
  EXPECT_EQ(asked, display == DisplayMode::Ask && answer == -1);
  int expectedWindowed = answer != -1 ? answer : display == DisplayMode::FullScreen ? 0 : 1;
  EXPECT_EQ(platform.windowed, expectedWindowed);
}

INSTANTIATE_TEST_SUITE_P(Answers, DisplayAtStartTest,
                         ::testing::Combine(::testing::Values(DisplayMode::Ask, DisplayMode::Window,
                                                              DisplayMode::FullScreen),
                                            ::testing::Values(-1, 0, 1)));

namespace {
class BindingsAtStartTest : public SettingsAtStartTest {
 protected:
  void SetUp() override {
    given.keys[ActionFocus][1] = kKeyZ;
    given.keys[ActionUp][0] = 0x11;  // W instead of the up arrow
    given.padBits[ActionFocus] = 16 << 0;
    given.keys[ActionScreenshot][0] = kKeyX;
    given.musicVolume = 30;
    given.effectVolume = 60;
    SettingsAtStartTest::SetUp();
  }
};
}  // namespace

TEST_F(BindingsAtStartTest, TheSettingsReachTheInputTheScreenshotAndTheVolumes) {
  struct Case {
    int key, padBits, button;
    bool held;
  };
  const Case cases[] = {
      {kKeyZ, 0, ButtonFocus, true},       {kKeyLeftShift, 0, ButtonFocus, true},
      {-1, 16 << 0, ButtonFocus, true},    {-1, 16 << 1, ButtonFocus, false},
      {0x11, 0, ButtonUp, true},           {kKeyUp, 0, ButtonUp, false},
      {kKeyO, 0, ButtonOptions, true},     {-1, 16 << 9, ButtonOptions, true},
      {-1, 16 << 2, ButtonOptions, false}, {kKeyEscape, 0, ButtonPause, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " pad " << c.padBits);
    if (c.key >= 0) platform.PressKey(c.key, true);
    platform.padBits[0] = c.padBits;
    game.input->Poll();
    EXPECT_EQ(game.input->IsHeld(c.button), c.held);
    if (c.key >= 0) platform.PressKey(c.key, false);
    platform.padBits[0] = 0;
    game.input->Poll();
  }
  EXPECT_EQ(platform.masterMusic, 30);
  EXPECT_EQ(platform.masterEffects, 60);

  // The screenshot follows its key: X saves one, P no longer does.
  platform.savedBitmaps.clear();
  Press({kKeyP});
  EXPECT_TRUE(platform.savedBitmaps.empty());
  Press({kKeyX});
  EXPECT_EQ(platform.savedBitmaps.size(), 1u);
}

TEST(DefaultSettings, BindExactlyTheGamesOwnControls) {
  Input own;
  own.ControlSetup();
  Input bound;
  bound.ControlSetup();
  BindControls(Settings{}, bound);
  for (int b = 0; b < kButtonsPerPad; ++b) {
    if (b == ButtonOptions || b == ButtonReplays) continue;
    EXPECT_EQ(bound.keyCode[0][b], own.keyCode[0][b]) << b;
    EXPECT_EQ(bound.padMask[0][b], own.padMask[0][b]) << b;
    for (int k = 0; k < kExtraKeys; ++k) EXPECT_EQ(bound.extraKeys[b][k], -1);
  }
  EXPECT_EQ(bound.keyCode[0][ButtonOptions], kKeyO);
  EXPECT_EQ(bound.padMask[0][ButtonOptions], 16 << 9);
  EXPECT_EQ(bound.keyCode[0][ButtonReplays], 0x13);  // R
  EXPECT_EQ(bound.padMask[0][ButtonReplays], 16 << 3);
}
