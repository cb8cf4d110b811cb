// The options screen as it lands on the canvas: on every page, in both languages, with the
// longest bindings, records and lines the screen can show, no text or picture meets another and
// all of them stay inside the panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "input/input.h"
#include "menus/options.h"
#include "menus/title.h"
#include "profile/key_names.h"
#include "profile/spell_history.h"
#include "tests/game_fixture.h"
#include "tests/layout_box.h"
#include "tests/temp_folder.h"

namespace {
// The panel's inside, as the screen draws it (its rim is the outermost pixel).
constexpr int kPanelLeft = 41, kPanelTop = 15, kPanelRight = 598, kPanelBottom = 464;
// The recording backend draws no text, so a text's box is its font's: each byte 110 % of the
// size wide (as wide as the widest glyph of the desktop's faces, a Latin W, and twice a Japanese
// character's two bytes), and 5/4 of the size tall, with the one-pixel edge round it. The window
// tests hold every text of the screen to these boxes. The screen places and cuts its lines by
// what it measures, so boxes at least as large as the real ones meet wherever the real ones do.
constexpr int kWidthPercentOfSize = 110;
constexpr int kTextEdge = 1;

struct Element {
  std::string what;
  Box box;
};

// What the screen shows besides its lines.
enum class Extra { Nothing, Note, Capture, ResetQuestion };

struct LayoutCase {
  const char* name;
  OptionsScreen::Page page;
  Language language;
  Extra extra;
  bool padLast;
};
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class OptionsLayoutTest : public GameFixture, public ::testing::WithParamInterface<LayoutCase> {
 protected:
  void BeforeStartUp() override {
    platform.textWidthPercentOfSize = kWidthPercentOfSize;
    // The player's files in the test's own folder, never in the tester's.
    game.profile.settingsFile.SetPath(folder_.Utf8("config").c_str(), "settings.ini");
    game.profile.historyFile.SetPath(folder_.Utf8("data").c_str(), "spell_history.ini");
    game.profile.settingsFile.messages = nullptr;
    game.profile.historyFile.messages = nullptr;
  }
  TempWorkFolder folder_{false};

  // Every action with four of the longest key names and four pad buttons; records at their
  // largest; a window size too large for the screen.
  void Crowd() {
    Settings& s = game.profile.settings;
    std::vector<int> codes;
    for (int code = 1; code < 256; ++code) {
      if (KeyName(code) != nullptr && !IsReservedKey(code)) codes.push_back(code);
    }
    std::stable_sort(codes.begin(), codes.end(), [](int a, int b) {
      return std::string(KeyName(a)).size() > std::string(KeyName(b)).size();
    });
    for (int a = 0; a < kActions; ++a) {
      for (int k = 0; k < kKeysPerAction; ++k) {
        s.keys[a][k] = codes[static_cast<size_t>(a * kKeysPerAction + k)];
      }
      s.padBits[a] = 0;
      for (int k = 0; k < kKeysPerAction; ++k) {
        int bit = (a * kKeysPerAction + k) % kPadBits;
        s.padBits[a] |= 1 << bit;
      }
    }
    for (int spell = 0; spell < kSpells; ++spell) {
      for (SpellTally* tally :
           {&game.profile.history.fight[spell], &game.profile.history.practice[spell]}) {
        tally->tries = kMaxHistoryCount;
        tally->captures = kMaxHistoryCount;
      }
    }
    s.windowScale = kMaxWindowScale;
    platform.largestWindowScale = 1;
    s.display = DisplayMode::FullScreen;
    s.language = GetParam().language;
  }

  std::vector<Element> Elements() const {
    std::vector<Element> elements;
    for (const DrawCall& call : platform.draws) {
      if (call.op == DrawOp::Text) {
        int size = platform.fonts[static_cast<size_t>(call.font)].size;
        int width = static_cast<int>(call.text.size()) * size * kWidthPercentOfSize / 100;
        elements.push_back({"text \"" + call.text + "\"",
                            {call.x - kTextEdge, call.y - kTextEdge, call.x + width - 1 + kTextEdge,
                             call.y + size * 5 / 4 + kTextEdge}});
      } else if (call.op == DrawOp::Image && call.image != game.title->titlePicture) {
        const RecordingBackend::ImageInfo* cut = platform.Image(call.image);
        if (cut == nullptr) continue;
        elements.push_back({"picture " + std::to_string(call.image),
                            {call.x, call.y, call.x + cut->width - 1, call.y + cut->height - 1}});
      }
    }
    return elements;
  }
};
}  // namespace

TEST_P(OptionsLayoutTest, NothingMeetsAnythingElseAndAllStaysInThePanel) {
  const LayoutCase& c = GetParam();
  Crowd();
  OptionsScreen& screen = *game.options;
  Tap(0x18);  // O: the options
  ASSERT_EQ(game.scene, SceneOptions);
  game.input->padUsedLast = c.padLast;
  screen.page = c.page;
  screen.cursor = c.page == OptionsScreen::Page::Controls ? OptionsScreen::kLineResetControls : 1;
  switch (c.extra) {
    case Extra::Nothing:
      break;
    case Extra::Note:
      std::snprintf(screen.note, sizeof screen.note, "%s",
                    GameText(c.language, TextNotWhileRecorded));
      screen.noteFrames = OptionsScreen::kNoteFrames;
      break;
    case Extra::Capture:
      screen.capturing = ActionScreenshot;
      screen.captureFrames = 1;
      break;
    case Extra::ResetQuestion:
      screen.confirmingReset = true;
      break;
  }
  platform.ClearLog();
  game.Draw();
  std::vector<Element> elements = Elements();
  ASSERT_GT(elements.size(), 12u);
  for (size_t i = 0; i < elements.size(); ++i) {
    const Box& b = elements[i].box;
    EXPECT_TRUE(b.left >= kPanelLeft && b.top >= kPanelTop && b.right <= kPanelRight &&
                b.bottom <= kPanelBottom)
        << elements[i].what << " at " << b << " leaves the panel";
    for (size_t j = i + 1; j < elements.size(); ++j) {
      EXPECT_FALSE(b.Meets(elements[j].box)) << elements[i].what << " at " << b << " meets "
                                             << elements[j].what << " at " << elements[j].box;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, OptionsLayoutTest,
    ::testing::Values(LayoutCase{"Main", OptionsScreen::Page::Main, Language::English, Extra::Note,
                                 false},
                      LayoutCase{"MainJapanese", OptionsScreen::Page::Main, Language::Japanese,
                                 Extra::Note, true},
                      LayoutCase{"Controls", OptionsScreen::Page::Controls, Language::English,
                                 Extra::Capture, false},
                      LayoutCase{"ControlsJapanese", OptionsScreen::Page::Controls,
                                 Language::Japanese, Extra::ResetQuestion, true},
                      LayoutCase{"ControlsAsking", OptionsScreen::Page::Controls, Language::English,
                                 Extra::ResetQuestion, false},
                      LayoutCase{"Practice", OptionsScreen::Page::Practice, Language::English,
                                 Extra::Nothing, false},
                      LayoutCase{"PracticeJapanese", OptionsScreen::Page::Practice,
                                 Language::Japanese, Extra::Note, true},
                      LayoutCase{"PracticeWithANote", OptionsScreen::Page::Practice,
                                 Language::English, Extra::Note, false}),
    [](const ::testing::TestParamInfo<LayoutCase>& param) {
      return std::string(param.param.name);
    });
