// The pause menu and the continue prompt.
#include "menus/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/bgm.h"
#include "audio/sound.h"
#include "boss/boss.h"
#include "boss/maho.h"
#include "bullets/bullet.h"
#include "player/player.h"
#include "stage/background_frame.h"
#include "tests/game_fixture.h"
#include "tests/temp_folder.h"

namespace {
// Plays the pause menu and the continue prompt inside a started game, feeding keys to the
// recording platform and reading back the scene, the cursor and the logged sounds and drawing. The
// usual course is to open a menu, run one pass without keys, clear the log and then hold keys for
// a single pass with Press. StageWasReset recognises a restart by a load of bgm.wav in the log, so
// the log has to be cleared before the press, or an earlier load would count as well.
class MenuTest : public GameFixture {
 protected:
  void SetUp() override {
    folder.TouchGameSounds();
    GameFixture::SetUp();
    StartGame();
    Passes(5);
  }
  // Opens a menu as the player does, on the line given.
  void Open(SceneId scene, int cursor) {
    game.ChangeScene(scene);
    // Set after the scene change, so the line asked for holds whatever the change did to the
    // cursor.
    game.menu->cursor = cursor;
  }
  // Holds the keys for one pass, then lets them go.
  void Press(std::initializer_list<int> keys) {
    // All keys go down before the pass, so the game sees them in the same pass. They are up again
    // by the next one.
    for (int key : keys) platform.PressKey(key, true);
    Pass();
    for (int key : keys) platform.PressKey(key, false);
  }
  bool StageWasReset() const {
    for (const SoundEvent& event : platform.sounds) {
      if (event.op == SoundOp::Load && event.path == "bgm.wav") return true;
    }
    return false;
  }

  TempWorkFolder folder;
};

struct MoveCase {
  SceneId scene;
  int from;
  int key;
  int to;
};
}  // namespace

TEST_F(MenuTest, CursorMovesAndWrapsAtBothEnds) {
  // The pause menu has three lines and wraps between 0 and 2; the prompt has two and wraps between
  // 0 and 1.
  const MoveCase cases[] = {
      {ScenePause, 0, kKeyUp, 2},      {ScenePause, 2, kKeyDown, 0},
      {ScenePause, 1, kKeyUp, 0},      {ScenePause, 1, kKeyDown, 2},
      {SceneContinue, 0, kKeyUp, 1},   {SceneContinue, 1, kKeyDown, 0},
      {SceneContinue, 0, kKeyDown, 1},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "scene " << c.scene << " from " << c.from);
    Open(c.scene, c.from);
    // A pass without keys, so that the key pressed next is a new press in the open menu.
    Pass();
    platform.ClearLog();
    Press({c.key});
    EXPECT_EQ(game.menu->cursor, c.to);
    EXPECT_EQ(game.scene, c.scene);
    // A wrap sounds like any other move: one cursor effect.
    EXPECT_EQ(EffectStarts(EffectCursor), 1);
  }
}

TEST_F(MenuTest, HeldDirectionMovesAtOnceThenEveryFifthPassFrom25) {
  Open(ScenePause, 0);
  // The key stays down for the whole test, so moves after the first come from repeating.
  platform.PressKey(kKeyDown, true);
  std::vector<int> moves;
  for (int pass = 1; pass <= 42; ++pass) {
    int before = game.menu->cursor;
    Pass();
    // With three lines a single step, wrap included, always changes the cursor, so each move is
    // seen.
    if (game.menu->cursor != before) moves.push_back(pass);
  }
  // The first repeat comes 24 passes after the press, then one every 5. The next would be pass 45,
  // after the loop has ended at 42.
  EXPECT_EQ(moves, (std::vector<int>{1, 25, 30, 35, 40}));
}

TEST_F(MenuTest, ConfirmWithTheCursorPushedPastTheEndConfirmsNothing) {
  const MoveCase cases[] = {
      {ScenePause, 2, kKeyDown, 0},
      {ScenePause, 0, kKeyUp, 2},
      {SceneContinue, 1, kKeyDown, 0},
      {SceneContinue, 0, kKeyUp, 1},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "scene " << c.scene << " from " << c.from);
    Open(c.scene, c.from);
    Pass();
    Press({c.key, kKeyLeftShift});
    EXPECT_EQ(game.scene, c.scene);
    EXPECT_EQ(game.menu->cursor, c.to);
  }
}

struct ConfirmCase {
  SceneId scene;
  int cursor;
  SceneId after;
  bool restarted;
};

TEST_F(MenuTest, EachLineLeadsWhereItSays) {
  const ConfirmCase cases[] = {
      {ScenePause, 0, ScenePlay, false},     {ScenePause, 1, ScenePlay, true},
      {ScenePause, 2, SceneTitle, false},    {SceneContinue, 0, ScenePlay, false},
      {SceneContinue, 1, SceneTitle, false},
  };
  for (const ConfirmCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "scene " << c.scene << " line " << c.cursor);
    // The case before may have ended on the title, so play is put back by hand, and one pass runs
    // in it before the menu opens.
    game.scene = ScenePlay;
    Pass();
    Open(c.scene, c.cursor);
    Pass();
    platform.ClearLog();
    Press({kKeyLeftShift});
    EXPECT_EQ(game.scene, c.after);
    EXPECT_EQ(StageWasReset(), c.restarted);
    EXPECT_EQ(EffectStarts(EffectOk), 1);
    if (c.after == SceneTitle) {
      // Reaching the title also has to start its music, from either menu.
      EXPECT_EQ(IsSoundPlaying(game.bgm->musicSlots[MusicTitle]), 1);
    }
  }
}

TEST_F(MenuTest, PauseAndConfirmTogetherOnRestartEndRestarted) {
  game.grazeCount = 40;
  // Neither this nor the graze count is at its starting value, so the checks below can tell a
  // restart from a plain return to play.
  game.lives = 0;
  Open(ScenePause, 1);
  Pass();
  platform.ClearLog();
  Press({kKeyEscape, kKeyLeftShift});
  EXPECT_EQ(game.scene, ScenePlay);
  EXPECT_TRUE(StageWasReset());
  // The count has begun again and stands at 1 when the pass ends.
  EXPECT_EQ(game.frameCount, 1);
  EXPECT_EQ(game.grazeCount, 0);
  EXPECT_EQ(game.lives, game.initialLives);
  EXPECT_EQ(EffectStarts(EffectCancel), 1);
  EXPECT_EQ(EffectStarts(EffectOk), 1);
}

TEST_F(MenuTest, ThePressThatOpenedThePauseMenuDoesNotCloseIt) {
  platform.PressKey(kKeyEscape, true);
  Pass();
  // The player opens the menu on this press; stand in for it where it has not.
  if (game.scene == ScenePlay) game.ChangeScene(ScenePause);
  ASSERT_EQ(game.scene, ScenePause);
  // Held well past pass 25, where a held direction key starts to repeat: Escape must not repeat.
  Passes(30);
  EXPECT_EQ(game.scene, ScenePause);
  platform.PressKey(kKeyEscape, false);
  // The game needs a pass with the key up, or the next press would look like the old one still
  // held.
  Pass();
  platform.ClearLog();
  Press({kKeyEscape});
  EXPECT_EQ(game.scene, ScenePlay);
  EXPECT_EQ(EffectStarts(EffectCancel), 1);
  EXPECT_FALSE(StageWasReset());
}

TEST_F(MenuTest, YesPlaysOnWithFreshLivesAndTheFieldAsItWas) {
  Boss& boss = *game.boss;
  // Values that a reset would wipe out, set on the boss, a bullet and a familiar. Only the lives
  // and the graze count may change when the player goes on.
  boss.active = 1;
  boss.hitPoints = 321;
  boss.spellNumber = 3;
  game.bullet->slots[7].active = 1;
  game.maho->slots[2].active = 1;
  game.lives = -1;
  game.grazeCount = 77;
  game.ChangeScene(SceneContinue);
  Pass();
  platform.ClearLog();
  Press({kKeyLeftShift});
  EXPECT_EQ(game.scene, ScenePlay);
  EXPECT_EQ(game.lives, 2);
  EXPECT_EQ(game.grazeCount, 0);
  EXPECT_EQ(boss.active, 1);
  EXPECT_EQ(boss.hitPoints, 321);
  EXPECT_EQ(boss.spellNumber, 3);
  EXPECT_EQ(game.bullet->slots[7].active, 1);
  EXPECT_EQ(game.maho->slots[2].active, 1);
  EXPECT_FALSE(StageWasReset());
}

TEST_F(MenuTest, PauseMenuDrawsOverTheDarkenedFrame) {
  game.framesPerSecond = 60;
  Open(ScenePause, 1);
  Pass();
  ASSERT_FALSE(platform.draws.empty());
  // The frame comes first, then the menu over it.
  EXPECT_EQ(platform.draws[0].image, game.backgroundFrame->frameImage);
  std::vector<const DrawCall*> menu;
  for (const DrawCall& call : platform.draws) {
    // Leaves out the frame and other images. The pointers stay good because no further pass adds
    // to the draw log while they are used.
    if (call.op == DrawOp::FillBox || call.op == DrawOp::Text) menu.push_back(&call);
  }
  // Two boxes, then the three lines of the menu, in that order.
  ASSERT_EQ(menu.size(), 5u);
  uint32_t black = PackColor(0, 0, 0);
  // The first box darkens the whole canvas at about half strength, 127 of 255. The second covers
  // the field, x 128 to 512 and y 16 to 464, in solid black, so the lines stand on plain black.
  EXPECT_EQ((std::vector<int>{menu[0]->x, menu[0]->y, menu[0]->x2, menu[0]->y2}),
            (std::vector<int>{0, 0, 640, 480}));
  EXPECT_EQ(menu[0]->blendMode, kBlendAlpha);
  EXPECT_EQ(menu[0]->blendValue, 127);
  EXPECT_EQ((std::vector<int>{menu[1]->x, menu[1]->y, menu[1]->x2, menu[1]->y2}),
            (std::vector<int>{128, 16, 512, 464}));
  EXPECT_EQ(menu[1]->blendMode, kBlendNone);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(menu[i]->colour, black);
    EXPECT_EQ(menu[i]->filled, 1);
  }
  // ゲームに戻る, 最初からやり直す, タイトルに戻る in Shift-JIS; line 1 highlighted.
  const std::string lines[] = {"\x83\x51\x81\x5b\x83\x80\x82\xc9\x96\xdf\x82\xe9",
                               "\x8d\xc5\x8f\x89\x82\xa9\x82\xe7\x82\xe2\x82\xe8\x92\xbc\x82\xb7",
                               "\x83\x5e\x83\x43\x83\x67\x83\x8b\x82\xc9\x96\xdf\x82\xe9"};
  const int lineY[] = {216, 240, 264};
  for (int i = 0; i < 3; ++i) {
    const DrawCall& line = *menu[2 + i];
    EXPECT_EQ(line.text, lines[i]);
    EXPECT_EQ(line.y, lineY[i]);
    // The width is counted in bytes, not characters, and each Japanese character takes two. The
    // first line has 12 bytes, so it starts 6 byte widths left of 320.
    EXPECT_EQ(line.x, 320 - static_cast<int>(lines[i].size()) * platform.textWidthPerByte / 2);
    EXPECT_EQ(line.colour, PackColor(255, 255, 255));
    EXPECT_EQ(line.font, game.fontLarge);
    // The line under the cursor is drawn solid, the other two at half strength.
    EXPECT_EQ(line.blendMode, i == 1 ? kBlendNone : kBlendAlpha);
    EXPECT_EQ(line.blendValue, i == 1 ? 255 : 127);
  }
  // The blend mode has to be back to none, or whatever is drawn next would come out half
  // transparent.
  EXPECT_EQ(platform.blendMode, kBlendNone);
}

TEST_F(MenuTest, ContinuePromptAsksAboveYesAndNo) {
  // The cursor is not set here, so this also checks that the prompt opens on Yes.
  game.ChangeScene(SceneContinue);
  Pass();
  std::vector<const DrawCall*> texts;
  for (const DrawCall& call : platform.draws) {
    if (call.op == DrawOp::Text) texts.push_back(&call);
  }
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0]->text, "\x83\x52\x83\x93\x83\x65\x83\x42\x83\x6a\x83\x85\x81\x5b\x81\x48");
  EXPECT_EQ(texts[0]->y, 204);
  // The question is no line to choose and is solid wherever the cursor is.
  EXPECT_EQ(texts[0]->blendMode, kBlendNone);
  EXPECT_EQ(texts[1]->text, "Yes");
  EXPECT_EQ(texts[1]->y, 240);
  EXPECT_EQ(texts[1]->blendMode, kBlendNone);
  EXPECT_EQ(texts[2]->text, "No");
  EXPECT_EQ(texts[2]->y, 264);
  EXPECT_EQ(texts[2]->blendValue, 127);
}

// The game's own menu lines stay Japanese unless the player asks for English everywhere; the
// lines keep their designed places whichever language they are in.
TEST_F(MenuTest, MenuLinesFollowTheLanguageSettingInTheirDesignedPlaces) {
  struct LanguageCase {
    Language language;
    std::vector<std::string> pause;
    std::vector<std::string> continuePrompt;
  };
  const std::string japanesePause[] = {
      "\x83\x51\x81\x5b\x83\x80\x82\xc9\x96\xdf\x82\xe9",
      "\x8d\xc5\x8f\x89\x82\xa9\x82\xe7\x82\xe2\x82\xe8\x92\xbc\x82\xb7",
      "\x83\x5e\x83\x43\x83\x67\x83\x8b\x82\xc9\x96\xdf\x82\xe9"};
  const std::string japaneseQuestion =
      "\x83\x52\x83\x93\x83\x65\x83\x42\x83\x6a\x83\x85\x81\x5b\x81\x48";
  const LanguageCase cases[] = {
      {Language::English,
       {japanesePause[0], japanesePause[1], japanesePause[2]},
       {japaneseQuestion, "Yes", "No"}},
      {Language::Japanese,
       {japanesePause[0], japanesePause[1], japanesePause[2]},
       {japaneseQuestion, "Yes", "No"}},
      {Language::EnglishEverywhere,
       {"Back to the game", "Start over", "Back to the title"},
       {"Continue?", "Yes", "No"}},
  };
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.language));
    // Changed while the game runs, so the menu has to follow the setting without a new start.
    game.profile.settings.language = c.language;
    for (SceneId scene : {ScenePause, SceneContinue}) {
      Open(scene, 0);
      // Drops the drawing of earlier rounds, so the texts collected come from one pass.
      platform.ClearLog();
      Pass();
      std::vector<const DrawCall*> texts;
      for (const DrawCall& call : platform.draws) {
        if (call.op == DrawOp::Text) texts.push_back(&call);
      }
      const std::vector<std::string>& want = scene == ScenePause ? c.pause : c.continuePrompt;
      // The heights depend on the scene and not on the language. In the prompt the question takes
      // the first place at 204, and the two answers keep the heights of the pause menu's lower
      // lines.
      const std::vector<int> wantY =
          scene == ScenePause ? std::vector<int>{216, 240, 264} : std::vector<int>{204, 240, 264};
      // Stops here on a wrong count, since the loop below indexes both lists.
      ASSERT_EQ(texts.size(), want.size());
      for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(texts[i]->text, want[i]);
        EXPECT_EQ(texts[i]->y, wantY[i]);
        // Centred on the canvas, in the menus' font.
        EXPECT_EQ(texts[i]->x,
                  320 - static_cast<int>(want[i].size()) * platform.textWidthPerByte / 2);
        EXPECT_EQ(texts[i]->font, game.fontLarge);
      }
    }
  }
}
