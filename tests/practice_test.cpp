// Spell practice and the spell history, headless: how a practice begins, how it ends in each
// way a spell can end, what the history counts and how its file is kept, and recorded
// practice runs replaying to the same digests.
#include "practice/practice.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/bgm.h"
#include "audio/sound.h"
#include "boss/boss.h"
#include "menus/options.h"
#include "player/player.h"
#include "replay/files/run_recording.h"
#include "replay/state_digest.h"
#include "stage/background_frame.h"
#include "stage/stage.h"
#include "tests/captured_output.h"
#include "tests/game_fixture.h"
#include "tests/temp_folder.h"

namespace {
constexpr int kSpellHitPoints[kSpells] = {64, 128, 256, 1024, 9999};

class PracticeTest : public GameFixture {
 protected:
  void SetUp() override {
    folder.TouchGameSounds();
    GameFixture::SetUp();
    Passes(3);
  }
  void BeforeStartUp() override {
    game.profile.historyFile.SetPath(folder.Utf8("data/kelvaro").c_str(), "spell_history.ini");
    game.profile.historyFile.messages = nullptr;
  }
  Practice& practice() { return *game.practice; }
  Boss& boss() { return *game.boss; }
  void Press(std::initializer_list<int> keys) {
    for (int key : keys) platform.PressKey(key, true);
    Pass();
    for (int key : keys) platform.PressKey(key, false);
    Pass();
  }
  // Plays on until the spell is under way (its cut-in has begun), keeping the player safe.
  // (A stage reset leaves the boss's spell flag as it was: the boss must be on the field too.)
  void RunIntoTheSpell() {
    for (int pass = 0; pass < 600 && !(boss().active != 0 && boss().spellActive != 0); ++pass) {
      game.player->invincibleFrames = 1000;
      Pass();
    }
    ASSERT_NE(boss().active, 0);
    ASSERT_NE(boss().spellActive, 0);
  }
  bool Drew(const std::string& text) const {
    return std::any_of(platform.draws.begin(), platform.draws.end(), [&](const DrawCall& call) {
      return call.op == DrawOp::Text && call.text == text;
    });
  }
  std::string HistoryFile() const { return folder.Read("data/kelvaro/spell_history.ini"); }

  TempWorkFolder folder;
};
}  // namespace

TEST_F(PracticeTest, BeginsAtTheChosenSpellAfterTheStagesOpening) {
  for (int spell = 1; spell <= kSpells; ++spell) {
    SCOPED_TRACE(spell);
    game.ReturnToTitle();
    Pass();
    game.lives = -1;
    game.grazeCount = 9;
    platform.ClearLog();
    practice().Start(game, spell);
    EXPECT_EQ(game.scene, ScenePlay);
    EXPECT_EQ(game.lives, game.initialLives);
    EXPECT_EQ(game.grazeCount, 0);
    EXPECT_EQ(game.frameCount, 0);
    // The stage's opening: its music at once, the boss's glide in from the top at 150.
    Pass();
    EXPECT_TRUE(game.bgm->musicSlots[MusicStage] != -1 &&
                platform.Sound(game.bgm->musicSlots[MusicStage])->playing);
    Passes(149);
    EXPECT_EQ(boss().active, 0);
    Pass();
    EXPECT_EQ(boss().active, 1);
    EXPECT_LT(boss().y, 30.0f);
    EXPECT_EQ(boss().attackIndex, spell - 1);
    RunIntoTheSpell();
    EXPECT_EQ(boss().spellNumber, spell);
    EXPECT_EQ(boss().maxHitPoints, kSpellHitPoints[spell - 1]);
    EXPECT_EQ(game.lives, game.initialLives);
  }
}

TEST_F(PracticeTest, ASpellsEndSettlesForASecondThenTheResultAndItsMenuShow) {
  struct Case {
    const char* what;
    bool captured;
  };
  for (Case c : {Case{"captured", true}, Case{"timed out", false}}) {
    SCOPED_TRACE(c.what);
    practice().Start(game, 3);
    RunIntoTheSpell();
    if (c.captured) {
      boss().hitPoints = 0;
    } else {
      boss().timer = -0.5f;
      boss().hitPoints = 1;
    }
    Pass();
    EXPECT_TRUE(practice().ended);
    EXPECT_EQ(practice().result.captured, c.captured);
    EXPECT_EQ(boss().attackIndex, 5);  // nothing more is fired
    // The field runs on (the boss glides home) with nothing over it yet.
    Passes(Practice::kSettleFrames - 2);
    EXPECT_EQ(game.scene, ScenePlay);
    EXPECT_FALSE(Drew("Retry"));
    Pass();
    EXPECT_EQ(game.scene, ScenePracticeResult);
    EXPECT_EQ(practice().cursor, Practice::ChoiceRetry);
    EXPECT_TRUE(Drew(c.captured ? "Spell captured!" : "Spell not captured"));
    EXPECT_TRUE(Drew("Retry"));
    EXPECT_TRUE(Drew("Back to the practice list"));
    EXPECT_TRUE(Drew("Back to the title"));
    // It waits for the player: the field stands still under it.
    float bossX = boss().x, playerX = game.player->x;
    platform.PressKey(kKeyLeft, true);
    Passes(600);
    platform.PressKey(kKeyLeft, false);
    EXPECT_EQ(game.scene, ScenePracticeResult);
    EXPECT_EQ(boss().x, bossX);
    EXPECT_EQ(game.player->x, playerX);
    EXPECT_EQ(practice().spell, 3);
    game.ReturnToTitle();
    Pass();
  }
  EXPECT_EQ(game.profile.history.practice[2].tries, 2);
  EXPECT_EQ(game.profile.history.practice[2].captures, 1);
  EXPECT_EQ(game.profile.history.fight[2].tries, 0);
  // Written at the result, a quiet moment: no game is under way.
  EXPECT_NE(HistoryFile().find("[spell3]\nfight_tries = 0\nfight_captures = 0\n"
                               "practice_tries = 2\npractice_captures = 1\n"),
            std::string::npos)
      << HistoryFile();
}

// Each choice of the result's menu, by the keys a player presses; Retry is chosen at first.
TEST_F(PracticeTest, TheResultMenuRetriesGoesBackToTheListOrToTheTitle) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    SceneId scene;
    bool practising;  // the same spell is under way again
  };
  const Case cases[] = {
      {"focus at once: retry", {kKeyLeftShift}, ScenePlay, true},
      {"down, focus: back to the list", {kKeyDown, kKeyLeftShift}, SceneOptions, false},
      {"down twice, focus: the title", {kKeyDown, kKeyDown, kKeyLeftShift}, SceneTitle, false},
      {"up wraps to the title", {kKeyUp, kKeyLeftShift}, SceneTitle, false},
      {"down three times wraps to retry",
       {kKeyDown, kKeyDown, kKeyDown, kKeyLeftShift},
       ScenePlay,
       true},
      {"pause: back to the list", {kKeyEscape}, SceneOptions, false},
      {"pause on the title line: still back to the list",
       {kKeyUp, kKeyEscape},
       SceneOptions,
       false},
  };
  int tries = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game.ReturnToTitle();
    Pass();
    practice().Start(game, 4);
    RunIntoTheSpell();
    ++tries;
    boss().hitPoints = 0;
    Passes(Practice::kSettleFrames);
    ASSERT_EQ(game.scene, ScenePracticeResult);
    for (int key : c.keys) Press({key});
    EXPECT_EQ(game.scene, c.scene);
    EXPECT_EQ(practice().spell, c.practising ? 4 : 0);
    EXPECT_FALSE(practice().ended);
    bool titleMusic = platform.Sound(game.bgm->musicSlots[MusicTitle])->playing;
    EXPECT_EQ(titleMusic, !c.practising);
    if (c.scene == SceneOptions) {
      // The practice list, with the spell just practised chosen: focus starts it again once
      // the key that came back is let go.
      EXPECT_EQ(game.options->page, OptionsScreen::Page::Practice);
      EXPECT_EQ(game.options->cursor, 3);
      Press({kKeyLeftShift});
      EXPECT_EQ(game.scene, ScenePlay);
      EXPECT_EQ(practice().spell, 4);
    }
    if (game.scene == ScenePlay) {
      // A fresh try of the same spell, counted when it begins.
      EXPECT_EQ(game.stage->stageTime, 1);
      RunIntoTheSpell();
      ++tries;
      EXPECT_EQ(boss().spellNumber, 4);
      EXPECT_EQ(game.profile.history.practice[3].tries, tries);
    }
  }
  EXPECT_EQ(game.profile.history.practice[3].captures, 7);
}

// A try begins with nothing of the last one's result left, its menu's choice included: the
// state digest counts it, so a run kept after another try must not carry that try's choice.
TEST_F(PracticeTest, ANewTryKeepsNothingOfTheLastResultsChoice) {
  practice().Start(game, 1);
  RunIntoTheSpell();
  boss().hitPoints = 0;
  for (int pass = 0; pass < 400 && game.scene == ScenePlay; ++pass) Pass();
  ASSERT_EQ(game.scene, ScenePracticeResult);
  Press({kKeyDown});
  Press({kKeyDown});
  ASSERT_EQ(practice().cursor, Practice::ChoiceTitle);
  Press({kKeyLeftShift});
  ASSERT_EQ(game.scene, SceneTitle);
  practice().Start(game, 1);
  EXPECT_EQ(practice().cursor, Practice::ChoiceRetry);
}

TEST_F(PracticeTest, GivingUpShowsTheResultOnTheTitle) {
  struct Case {
    const char* what;
    bool fromContinuePrompt;
  };
  for (Case c :
       {Case{"the pause menu's title line", false}, Case{"No at the continue prompt", true}}) {
    SCOPED_TRACE(c.what);
    practice().Start(game, 2);
    RunIntoTheSpell();
    if (c.fromContinuePrompt) {
      game.lives = -1;
      game.ChangeScene(SceneContinue);
      Press({kKeyDown});
    } else {
      Press({kKeyEscape});
      ASSERT_EQ(game.scene, ScenePause);
      Press({kKeyDown});
      Press({kKeyDown});
    }
    Press({kKeyLeftShift});
    ASSERT_EQ(game.scene, SceneTitle);
    EXPECT_EQ(practice().spell, 0);
    EXPECT_FALSE(practice().result.captured);
    EXPECT_TRUE(Drew("Spell not captured"));
    // On an opaque band: none of the title's picture shows through the lines.
    EXPECT_TRUE(std::any_of(platform.draws.begin(), platform.draws.end(), [](const DrawCall& d) {
      return d.op == DrawOp::FillBox && d.filled == 1 && d.blendMode == kBlendNone && d.x == 128 &&
             d.y == 200 && d.x2 == 512 && d.y2 == 280;
    }));
    Passes(Practice::kGivenUpFrames);
    EXPECT_FALSE(Drew("Spell not captured"));
    EXPECT_EQ(game.scene, SceneTitle);
  }
  EXPECT_EQ(game.profile.history.practice[1].tries, 2);
  EXPECT_EQ(game.profile.history.practice[1].captures, 0);
}

TEST_F(PracticeTest, ARestartBeginsThePracticedSpellAgain) {
  practice().Start(game, 4);
  RunIntoTheSpell();
  Press({kKeyEscape});
  Press({kKeyDown});
  Press({kKeyLeftShift});  // "start again from the beginning"
  ASSERT_EQ(game.scene, ScenePlay);
  EXPECT_EQ(practice().spell, 4);
  EXPECT_FALSE(practice().ended);
  Passes(150);
  EXPECT_EQ(boss().attackIndex, 3);
  RunIntoTheSpell();
  EXPECT_EQ(boss().spellNumber, 4);
  EXPECT_EQ(game.profile.history.practice[3].tries, 2);
  EXPECT_EQ(game.profile.history.practice[3].captures, 0);
}

TEST_F(PracticeTest, FullFightsCountTheirSpellsApart) {
  StartGame();
  EXPECT_EQ(practice().spell, 0);
  RunIntoTheSpell();
  boss().hitPoints = 0;
  Pass();
  EXPECT_FALSE(practice().ended);  // a full fight goes on to the next spell
  RunIntoTheSpell();
  EXPECT_EQ(boss().spellNumber, 2);
  const SpellHistory& h = game.profile.history;
  EXPECT_EQ(h.fight[0].tries, 1);
  EXPECT_EQ(h.fight[0].captures, 1);
  EXPECT_EQ(h.fight[1].tries, 1);
  EXPECT_EQ(h.fight[1].captures, 0);
  EXPECT_EQ(h.practice[0].tries, 0);
  EXPECT_EQ(HistoryFile(), "");  // nothing is written during the fight
  game.ReturnToTitle();
  Pass();
  EXPECT_NE(HistoryFile().find("[spell2]\nfight_tries = 1\n"), std::string::npos);
}

// The top of the field shows one icon a spell the boss has left, the one under way included:
// a practice of spell N shows what a fight at spell N shows, and the boss stays for the result
// even after her last spell.
TEST_F(PracticeTest, ThePractisedSpellShowsTheSpellsLeftAsAFightAtItDoes) {
  auto iconsAtTheTop = [&] {
    int icons = 0;
    for (const DrawCall& call : platform.draws) {
      icons += call.image == game.backgroundFrame->lifeIcon && call.y == 44 ? 1 : 0;
    }
    return icons;
  };
  // A fight, each spell captured in turn: the icons it shows at each.
  int fightIcons[kSpells] = {};
  StartGame();
  for (int spell = 1; spell <= kSpells; ++spell) {
    RunIntoTheSpell();
    ASSERT_EQ(boss().spellNumber, spell);
    fightIcons[spell - 1] = iconsAtTheTop();
    boss().hitPoints = 0;
    Pass();
  }
  EXPECT_EQ(fightIcons[0], kSpells);
  EXPECT_EQ(fightIcons[kSpells - 1], 1);
  for (int spell = 1; spell <= kSpells; ++spell) {
    SCOPED_TRACE(spell);
    game.ReturnToTitle();
    Pass();
    practice().Start(game, spell);
    RunIntoTheSpell();
    ASSERT_EQ(boss().spellNumber, spell);
    EXPECT_EQ(iconsAtTheTop(), fightIcons[spell - 1]);
    EXPECT_EQ(boss().attacksLeft, kSpells - spell + 1);
    boss().hitPoints = 0;
    for (int pass = 0; pass < 400 && game.scene == ScenePlay; ++pass) {
      game.player->invincibleFrames = 1000;
      Pass();
      ASSERT_EQ(boss().deathFrame, 0) << "pass " << pass;
    }
    EXPECT_EQ(game.scene, ScenePracticeResult);
    EXPECT_EQ(boss().active, 1);
  }
}

TEST_F(PracticeTest, ThePracticeListShowsTheHistoryAndStartsAPractice) {
  game.profile.history.fight[0] = {3, 1};
  game.profile.history.practice[0] = {2, 0};
  Press({0x18});  // O
  for (int i = 0; i < OptionsScreen::LinePractice; ++i) Press({kKeyDown});
  Press({kKeyLeftShift});
  Pass();
  EXPECT_TRUE(Drew("Fights 1 / 3    Practice 0 / 2"));
  EXPECT_TRUE(Drew("Spell 5"));
  Press({kKeyDown});
  Press({kKeyDown});
  Press({kKeyLeftShift});
  EXPECT_EQ(game.scene, ScenePlay);
  EXPECT_EQ(practice().spell, 3);
}

// What the result says of a try: the spell by its name picture, captured or not, the time from
// the spell's start to its end, the grazes and the lives lost in it, and the practice history
// so far; in the language the player chose.
TEST_F(PracticeTest, TheResultNamesTheSpellAndSaysWhatTheTryCameTo) {
  struct Case {
    const char* what;
    bool captured;
    Language language;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"captured",
       true,
       Language::English,
       {"Spell captured!", "Time 3.00 s", "Grazes 7", "Lives lost 1",
        "Practice so far: captured 2 / tried 5"}},
      {"not captured",
       false,
       Language::English,
       {"Spell not captured", "Time 3.00 s", "Grazes 7", "Lives lost 1",
        "Practice so far: captured 1 / tried 5"}},
      // 時間 3.00秒, グレイズ 7, 被弾 1, 練習の一覧に戻る
      {"in Japanese",
       true,
       Language::Japanese,
       {"\x8e\x9e\x8a\xd4 3.00\x95\x62", "\x83\x4f\x83\x8c\x83\x43\x83\x59 7", "\x94\xed\x92\x65 1",
        "\x97\xfb\x8f\x4b\x82\xcc\x88\xea\x97\x97\x82\xc9\x96\xdf\x82\xe9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game.ReturnToTitle();
    Pass();
    game.profile.settings.language = c.language;
    game.profile.history.practice[1] = {4, 1};
    practice().Start(game, 2);
    RunIntoTheSpell();  // the spell's first update
    // A life lost to the boss herself, early in the spell.
    game.player->invincibleFrames = 0;
    game.player->x = boss().x;
    game.player->y = boss().y;
    int lives = game.lives;
    int passes = 1;
    for (; passes < 120 && game.lives == lives; ++passes) Pass();
    ASSERT_EQ(game.lives, lives - 1);
    game.grazeCount += 7;
    for (; passes < 179; ++passes) {
      game.player->invincibleFrames = 1000;
      Pass();
    }
    if (c.captured) {
      boss().hitPoints = 0;
    } else {
      boss().timer = -0.5f;
    }
    Pass();  // the 180th update of the spell ends it: three seconds
    Passes(Practice::kSettleFrames);
    ASSERT_EQ(game.scene, ScenePracticeResult);
    for (const std::string& line : c.lines) EXPECT_TRUE(Drew(line)) << line;
    const Practice::Result& r = practice().result;
    EXPECT_EQ(r.spell, 2);
    EXPECT_EQ(r.captured, c.captured);
    EXPECT_EQ(r.frames, 180);
    EXPECT_EQ(r.grazes, 7);
    EXPECT_EQ(r.livesLost, 1);
    EXPECT_EQ(r.tries, 5);
    EXPECT_EQ(r.captures, c.captured ? 2 : 1);
    // The spell's name as the HUD shows it: its strip of the spell sheet, and the line under it.
    int strips = 0, lines = 0;
    for (const DrawCall& call : platform.draws) {
      const RecordingBackend::ImageInfo* info = platform.Image(call.image);
      if (info == nullptr) continue;
      if (info->path == "zelvor\\spell.tga" && info->x == 256 && info->y == 0 &&
          info->width == 256 && info->height == 16) {
        ++strips;
        EXPECT_GE(call.y, Practice::kPanelTop);
      }
      if (info->path == "zelvor\\other.tga" && info->x == 0 && info->y == 64 &&
          info->width == 272) {
        ++lines;
      }
    }
    EXPECT_EQ(strips, 1);
    EXPECT_GE(lines, 1);
    game.profile.settings.language = Language::English;
  }
}

// The boss rests in the upper field; the result sits below her, whichever spell it was (the
// fifth leaves her at the field's centre, and she glides home while the field settles).
TEST_F(PracticeTest, TheResultPanelLeavesTheBossInSight) {
  for (int spell = 1; spell <= kSpells; ++spell) {
    SCOPED_TRACE(spell);
    game.ReturnToTitle();
    Pass();
    practice().Start(game, spell);
    RunIntoTheSpell();
    Passes(90);  // the fifth's glide to the centre is over
    boss().hitPoints = 0;
    int panels = 0;
    for (int pass = 0; pass < Practice::kSettleFrames + 60; ++pass) {
      game.player->invincibleFrames = 1000;
      Pass();
      bool panel = false;
      int bossLeft = 9999, bossTop = 9999, bossRight = -9999, bossBottom = -9999;
      for (const DrawCall& call : platform.draws) {
        if (call.op == DrawOp::FillBox && call.filled == 1 && call.x == Practice::kPanelLeft &&
            call.y == Practice::kPanelTop && call.x2 == Practice::kPanelRight &&
            call.y2 == Practice::kPanelBottom) {
          panel = true;
          EXPECT_EQ(call.blendMode, kBlendNone) << "the field shows through the result";
        }
        const RecordingBackend::ImageInfo* info = platform.Image(call.image);
        if (call.op != DrawOp::ImageRotated || info == nullptr || info->path != "zelvor\\boss.tga")
          continue;
        int halfW = static_cast<int>(info->width * call.scale / 2 + 1);
        int halfH = static_cast<int>(info->height * call.scale / 2 + 1);
        bossLeft = std::min(bossLeft, call.x - halfW);
        bossRight = std::max(bossRight, call.x + halfW);
        bossTop = std::min(bossTop, call.y - halfH);
        bossBottom = std::max(bossBottom, call.y + halfH);
      }
      if (!panel) continue;
      ++panels;
      ASSERT_LT(bossLeft, bossRight) << "the boss is drawn under the result";
      bool apart = bossRight <= Practice::kPanelLeft || bossLeft >= Practice::kPanelRight ||
                   bossBottom <= Practice::kPanelTop || bossTop >= Practice::kPanelBottom;
      EXPECT_TRUE(apart) << "boss " << bossLeft << "," << bossTop << " - " << bossRight << ","
                         << bossBottom;
      // Every line of the result lies inside the panel.
      for (const DrawCall& call : platform.draws) {
        if (call.op != DrawOp::Text || call.target != kDrawTargetBack) continue;
        if (call.y < Practice::kPanelTop) continue;  // the HUD's own lines
        EXPECT_LT(call.y + 24, Practice::kPanelBottom) << call.text;
      }
    }
    EXPECT_EQ(panels, 61);
  }
  // A boss still on her way home (her glide held up while a hit stood the field still) is
  // waited for.
  practice().Start(game, 5);
  RunIntoTheSpell();
  Passes(90);
  boss().hitPoints = 0;
  Pass();
  boss().moveFrames += 30;
  Passes(Practice::kSettleFrames);
  EXPECT_EQ(game.scene, ScenePlay);
  Passes(30);
  EXPECT_EQ(game.scene, ScenePracticeResult);
  EXPECT_EQ(boss().moveFrames, 0);
}

// The full opening is the stage's (the boss's entry after 150 updates, the spell 120 updates
// later); the short one leaves out the wait before the entry and nothing else: the entry, its
// glide and the player's safe time up to the spell's start stay.
TEST_F(PracticeTest, TheShortOpeningLeavesOutTheWaitBeforeTheEntry) {
  struct Case {
    PracticeOpening opening;
    int entryUpdate, spellUpdate;
  };
  for (Case c : {Case{PracticeOpening::Full, 151, 271}, Case{PracticeOpening::Short, 1, 121}}) {
    SCOPED_TRACE(c.entryUpdate);
    for (bool restart : {false, true}) {
      SCOPED_TRACE(restart ? "restarted from the pause menu" : "begun");
      game.ReturnToTitle();
      Pass();
      game.profile.settings.practiceOpening = c.opening;
      practice().Start(game, 4);
      if (restart) {
        Passes(200);
        Press({kKeyEscape});
        Press({kKeyDown});
        platform.PressKey(kKeyLeftShift, true);
        Pass();
        platform.PressKey(kKeyLeftShift, false);
        ASSERT_EQ(game.scene, ScenePlay);
        ASSERT_EQ(boss().active, 0);
      }
      int entry = 0, spellBegins = 0, update = 0;
      bool music = false;
      while (spellBegins == 0 && update < 400) {
        Pass();
        ++update;
        if (update == 1) music = platform.Sound(game.bgm->musicSlots[MusicStage])->playing;
        if (entry == 0 && boss().active != 0) entry = update;
        if (spellBegins == 0 && boss().spellActive != 0) {
          spellBegins = update;
          // The player's safe time after the start runs out as the spell begins.
          EXPECT_EQ(game.player->invincibleFrames, 0);
        }
      }
      EXPECT_TRUE(music);
      EXPECT_EQ(entry, c.entryUpdate);
      EXPECT_EQ(spellBegins, c.spellUpdate);
      EXPECT_EQ(boss().spellNumber, 4);
    }
  }
}

// With the full opening, a practice of spell 1 is a fight's start, update for update: the same
// state as a game begun at the title, through the boss's entry, the spell's start and its first
// volleys.
TEST_F(PracticeTest, TheFullOpeningOfSpellOneIsAFightsOpening) {
  auto playFrom = [&](bool practising, PracticeOpening opening) {
    // Each from a fresh start: a game leaves the player's animation where it ended.
    ShutDown(game);
    game = GameContext{};
    BeforeStartUp();
    EXPECT_TRUE(StartUp(game));
    game.profile.settings.practiceOpening = opening;
    Passes(3);
    if (practising) {
      // Chosen on the practice list, as a player does: the game begins within an update, as
      // it does from the title.
      Press({0x18});  // O
      for (int i = 0; i < OptionsScreen::LinePractice; ++i) Press({kKeyDown});
      Press({kKeyLeftShift});
    }
    StartGame();
    EXPECT_EQ(practice().spell, practising ? 1 : 0);
    std::vector<uint64_t> digests;
    for (int update = 1; update < 420; ++update) {
      Pass();
      // The practice's own few values aside, which a fight has not.
      int spell = practice().spell;
      practice().spell = 0;
      digests.push_back(DigestGameState(game));
      practice().spell = spell;
    }
    return digests;
  };
  std::vector<uint64_t> fight = playFrom(false, PracticeOpening::Full);
  int fightSeed = game.randomSeed;
  std::vector<uint64_t> practised = playFrom(true, PracticeOpening::Full);
  ASSERT_EQ(game.randomSeed, fightSeed);
  ASSERT_EQ(practised.size(), fight.size());
  EXPECT_EQ(practised, fight);
  EXPECT_EQ(boss().spellNumber, 1);
  // The short opening is not that fight.
  EXPECT_NE(playFrom(true, PracticeOpening::Short), fight);
}

TEST_F(PracticeTest, ThePracticePageShowsAndChangesTheOpening) {
  Press({0x18});  // O
  for (int i = 0; i < OptionsScreen::LinePractice; ++i) Press({kKeyDown});
  Press({kKeyLeftShift});
  ASSERT_EQ(game.options->page, OptionsScreen::Page::Practice);
  EXPECT_TRUE(Drew("Practice opening"));
  EXPECT_TRUE(Drew("Full"));
  for (int i = 0; i < OptionsScreen::kLinePracticeOpening; ++i) Press({kKeyDown});
  Press({kKeyRight});
  EXPECT_EQ(game.profile.settings.practiceOpening, PracticeOpening::Short);
  EXPECT_TRUE(Drew("Short"));
  Press({kKeyLeftShift});
  EXPECT_EQ(game.profile.settings.practiceOpening, PracticeOpening::Full);
  Press({kKeyLeft});
  EXPECT_EQ(game.profile.settings.practiceOpening, PracticeOpening::Short);
  EXPECT_EQ(game.scene, SceneOptions);  // it starts nothing
  Press({kKeyDown});
  Press({kKeyLeftShift});  // back
  EXPECT_EQ(game.options->page, OptionsScreen::Page::Main);
}

namespace {
class HistoryFileTest : public ::testing::Test {
 protected:
  int Load(const std::string& text, SpellHistory& history, std::string& report) {
    folder.Write("spell_history.ini", text);
    file.SetPath(folder.Utf8().c_str(), "spell_history.ini");
    CapturedOutput out;
    int problems = LoadSpellHistory(file, history, out.file);
    report = out.Text();
    return problems;
  }
  TempWorkFolder folder{false};
  SaveFile file;
};
}  // namespace

TEST_F(HistoryFileTest, DamagedCountsAreZeroAndReportedByLine) {
  struct Case {
    const char* what;
    const char* text;
    int problems;
    const char* reported;
    int fightTries1, practiceCaptures5;
  };
  const Case cases[] = {
      {"good", "[spell1]\nfight_tries = 12\n[spell5]\npractice_captures = 3\n", 0, nullptr, 12, 3},
      {"not a count", "[spell1]\nfight_tries = many\n", 1,
       "spell_history.ini:2: fight_tries of spell 1 \"many\" is not a count; counted as 0", 0, 0},
      {"negative", "[spell1]\nfight_tries = -4\n", 1, "spell_history.ini:2:", 0, 0},
      {"too large", "[spell1]\nfight_tries = 12345678901\n", 1, "spell_history.ini:2:", 0, 0},
      {"no such spell", "[spell6]\nfight_tries = 1\n", 1,
       "spell_history.ini:2: unknown entry \"fight_tries\" in [spell6]", 0, 0},
      {"no such entry", "[spell1]\nwins = 1\nfight_tries = 2\n", 1, "spell_history.ini:2:", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpellHistory history;
    std::string report;
    EXPECT_EQ(Load(c.text, history, report), c.problems) << report;
    if (c.reported != nullptr) {
      EXPECT_NE(report.find(c.reported), std::string::npos) << report;
    }
    EXPECT_EQ(history.fight[0].tries, c.fightTries1);
    EXPECT_EQ(history.practice[4].captures, c.practiceCaptures5);
    EXPECT_EQ(file.keepDamaged, c.problems > 0);
  }
}

TEST_F(HistoryFileTest, WhatIsWrittenReadsBackAndCountsStopAtTheirLargest) {
  SpellHistory history;
  history.CountTry(2, false);
  history.CountCapture(2, false);
  history.CountTry(5, true);
  history.practice[0].tries = kMaxHistoryCount;
  history.CountTry(1, true);
  history.CountTry(6, true);  // no such spell: nothing
  EXPECT_EQ(history.practice[0].tries, kMaxHistoryCount);
  file.SetPath(folder.Utf8().c_str(), "spell_history.ini");
  SpellHistory saved;
  ASSERT_TRUE(SaveSpellHistory(file, saved, history));
  SpellHistory read;
  std::string report;
  file.keepDamaged = false;
  CapturedOutput out;
  EXPECT_EQ(LoadSpellHistory(file, read, out.file), 0);
  for (int s = 0; s < kSpells; ++s) {
    EXPECT_EQ(read.fight[s].tries, history.fight[s].tries);
    EXPECT_EQ(read.fight[s].captures, history.fight[s].captures);
    EXPECT_EQ(read.practice[s].tries, history.practice[s].tries);
    EXPECT_EQ(read.practice[s].captures, history.practice[s].captures);
  }
}

namespace {
int gPracticedSpell = 0;  // the last spell a run was seen practising
int gRetries = 0;         // retries from a result's menu in the last run
// The opening the recording player has set; the replaying player has the other one.
PracticeOpening gOpening = PracticeOpening::Full;
// Spells end as soon as 200 of their updates have gone by, the same in a run and its replay.
bool gQuickCaptures = false;

// One headless run of the whole program loop, recorded or replayed; the digests every 300
// updates and at the end.
std::vector<uint64_t> PlayRun(MainLoopState& loop, int passes,
                              void (*press)(RecordingBackend&, int pass)) {
  RecordingBackend platform;
  platform.recording = false;
  platform.clockFollowsPresents = true;
  UseBackend(&platform);
  gGame = GameContext{};
  std::vector<uint64_t> digests;
  EXPECT_TRUE(StartUp(gGame));
  bool recorded = loop.replay == nullptr;
  gGame.profile.settings.practiceOpening = recorded == (gOpening == PracticeOpening::Short)
                                               ? PracticeOpening::Short
                                               : PracticeOpening::Full;
  BeginRun(gGame, loop);
  gRetries = 0;
  for (int pass = 0; pass < passes; ++pass) {
    if (recorded) press(platform, pass);
    Boss& boss = *gGame.boss;
    if (gQuickCaptures && boss.spellActive != 0 && boss.attackFrame >= 200) boss.hitPoints = 0;
    SceneId before = gGame.scene;
    if (!RunMainLoopPass(gGame, loop)) break;
    if (before == ScenePracticeResult && gGame.scene == ScenePlay) ++gRetries;
    if (gGame.practice->spell != 0) gPracticedSpell = gGame.practice->spell;
    if (loop.updates % 300 == 0) digests.push_back(DigestGameState(gGame));
  }
  digests.push_back(DigestGameState(gGame));
  ShutDown(gGame);
  UseBackend(nullptr);
  return digests;
}

std::vector<uint64_t> RecordThenReplay(int practiceSpell, int passes,
                                       void (*press)(RecordingBackend&, int pass),
                                       RunRecording& recording) {
  TempWorkFolder folder(false);
  std::string path = (folder.path / "practice.rec").string();
  std::string error;
  RunRecorder recorder;
  EXPECT_TRUE(recorder.Open(path.c_str(), error)) << error;
  MainLoopState recordLoop;
  recordLoop.recorder = &recorder;
  recordLoop.practiceSpell = practiceSpell;
  std::vector<uint64_t> recorded = PlayRun(recordLoop, passes, press);
  int retries = gRetries;
  EXPECT_TRUE(recorder.Close());
  EXPECT_TRUE(LoadRunRecording(path.c_str(), recording, error)) << error;
  MainLoopState replayLoop;
  replayLoop.replay = &recording;
  std::vector<uint64_t> replayed = PlayRun(replayLoop, passes + 10, nullptr);
  EXPECT_EQ(replayed, recorded);
  EXPECT_EQ(gRetries, retries);
  return recorded;
}
}  // namespace

TEST(RecordedPractice, ARunBegunInPracticeReplaysToTheSameDigests) {
  RunRecording recording;
  std::vector<uint64_t> digests = RecordThenReplay(
      5, 1500,
      [](RecordingBackend& platform, int pass) {
        platform.PressKey(kKeyLeft, pass % 200 < 80);
        platform.PressKey(kKeyRight, pass % 200 >= 100 && pass % 200 < 180);
        platform.PressKey(kKeyUp, pass > 400 && pass % 300 < 60);
        platform.PressKey(kKeyLeftShift, pass % 150 < 40);
      },
      recording);
  EXPECT_EQ(recording.practiceSpell, 5);
  EXPECT_EQ(gPracticedSpell, 5);
  EXPECT_EQ(digests.size(), 6u);
}

TEST(RecordedPractice, APracticeChosenOnTheOptionsScreenReplaysToTheSameDigests) {
  RunRecording recording;
  gPracticedSpell = 0;
  // Title, O, down to the practice list, in, down to spell 2, confirm; then weave.
  RecordThenReplay(
      0, 1200,
      [](RecordingBackend& platform, int pass) {
        for (int key : {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyLeftShift, 0x18}) {
          platform.PressKey(key, false);
        }
        const int kSteps[] = {0x18,     kKeyDown, kKeyDown, kKeyDown,      kKeyDown, kKeyDown,
                              kKeyDown, kKeyDown, kKeyDown, kKeyLeftShift, kKeyDown, kKeyLeftShift};
        int step = (pass - 10) / 4;
        if (pass >= 10 && step < 12 && (pass - 10) % 4 == 0) {
          platform.PressKey(kSteps[step], true);
        } else if (pass > 100) {
          platform.PressKey(pass % 180 < 90 ? kKeyLeft : kKeyRight, true);
        }
      },
      recording);
  EXPECT_EQ(recording.practiceSpell, 0);
  EXPECT_EQ(gPracticedSpell, 2);
}

// A practice with the short opening, captured and retried from its result again and again,
// then left for the practice list and begun there once more: the recording holds the opening
// (the replaying player has the full one set) and replays every try alike.
TEST(RecordedPractice, RetriesAndTheShortOpeningReplayToTheSameDigests) {
  gOpening = PracticeOpening::Short;
  gQuickCaptures = true;
  RunRecording recording;
  static int results = 0;
  results = 0;
  std::vector<uint64_t> digests = RecordThenReplay(
      1, 1500,
      [](RecordingBackend& platform, int pass) {
        for (int key : {kKeyLeft, kKeyRight, kKeyDown, kKeyLeftShift})
          platform.PressKey(key, false);
        if (gGame.scene == ScenePracticeResult) {
          // Retry twice, then back to the list (down, focus), where focus begins it again.
          if (pass % 2 == 0) {
            ++results;
            platform.PressKey(results >= 5 && results % 2 == 1 ? kKeyDown : kKeyLeftShift, true);
          }
        } else if (gGame.scene == SceneOptions) {
          platform.PressKey(kKeyLeftShift, pass % 4 == 0);
        } else {
          platform.PressKey(pass % 120 < 60 ? kKeyLeft : kKeyRight, true);
        }
      },
      recording);
  gOpening = PracticeOpening::Full;
  gQuickCaptures = false;
  EXPECT_EQ(recording.version, 4);
  EXPECT_TRUE(recording.shortOpening);
  EXPECT_EQ(recording.practiceSpell, 1);
  EXPECT_GE(gRetries, 3);
  EXPECT_EQ(digests.size(), 6u);
}
