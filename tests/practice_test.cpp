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

#include "app/run_recording.h"
#include "app/state_digest.h"
#include "audio/bgm.h"
#include "audio/sound.h"
#include "boss/boss.h"
#include "menus/options.h"
#include "player/player.h"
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

TEST_F(PracticeTest, ACaptureShowsItselfThenTheTitleReturns) {
  practice().Start(game, 3);
  RunIntoTheSpell();
  boss().hitPoints = 0;
  Pass();
  EXPECT_TRUE(practice().ended);
  EXPECT_TRUE(practice().captured);
  EXPECT_EQ(boss().attackIndex, 5);  // nothing more is fired
  EXPECT_EQ(game.scene, ScenePlay);
  EXPECT_TRUE(Drew("Spell captured!"));
  EXPECT_TRUE(Drew("Spell 3"));
  Passes(Practice::kResultFrames - 2);
  EXPECT_EQ(game.scene, ScenePlay);
  EXPECT_EQ(boss().spellActive, 0);
  Pass();
  EXPECT_EQ(game.scene, SceneTitle);
  EXPECT_EQ(practice().spell, 0);
  EXPECT_TRUE(platform.Sound(game.bgm->musicSlots[MusicTitle])->playing);
  EXPECT_EQ(game.profile.history.practice[2].tries, 1);
  EXPECT_EQ(game.profile.history.practice[2].captures, 1);
  EXPECT_EQ(game.profile.history.fight[2].tries, 0);
  // Written once back at the title.
  Pass();
  EXPECT_NE(HistoryFile().find("[spell3]\nfight_tries = 0\nfight_captures = 0\n"
                               "practice_tries = 1\npractice_captures = 1\n"),
            std::string::npos)
      << HistoryFile();
}

TEST_F(PracticeTest, ATimeoutIsNoCapture) {
  practice().Start(game, 1);
  RunIntoTheSpell();
  boss().timer = -0.5f;
  boss().hitPoints = 1;
  Pass();
  EXPECT_TRUE(practice().ended);
  EXPECT_FALSE(practice().captured);
  EXPECT_TRUE(Drew("Spell not captured"));
  Passes(Practice::kResultFrames);
  EXPECT_EQ(game.scene, SceneTitle);
  EXPECT_EQ(game.profile.history.practice[0].tries, 1);
  EXPECT_EQ(game.profile.history.practice[0].captures, 0);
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
    EXPECT_FALSE(practice().captured);
    EXPECT_TRUE(Drew("Spell not captured"));
    Passes(Practice::kResultFrames);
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
  BeginRun(gGame, loop);
  for (int pass = 0; pass < passes; ++pass) {
    if (loop.replay == nullptr) press(platform, pass);
    if (!RunMainLoopPass(gGame, loop)) break;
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
  EXPECT_TRUE(recorder.Close());
  EXPECT_TRUE(LoadRunRecording(path.c_str(), recording, error)) << error;
  MainLoopState replayLoop;
  replayLoop.replay = &recording;
  std::vector<uint64_t> replayed = PlayRun(replayLoop, passes + 10, nullptr);
  EXPECT_EQ(replayed, recorded);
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
