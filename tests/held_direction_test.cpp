// A direction held when a menu or prompt opens: it was pressed for the screen before (the
// player dodging as the last life goes, or as the practised spell ends) and moves the new
// screen's cursor only once it has been let go and pressed again there.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "boss/boss.h"
#include "bullets/bullet.h"
#include "input/input.h"
#include "menus/menu.h"
#include "player/player.h"
#include "practice/practice.h"
#include "tests/game_fixture.h"
#include "tests/temp_folder.h"

namespace {
// How the screen opens, with the direction held all along.
enum class Opening { DeathIntoContinue, PauseInPlay, PracticeResult };

struct HeldCase {
  const char* name;
  Opening opening;
  int key;
  SceneId scene;
  // The screen's choice confirmed with its cursor where it opened, and where that leads.
  SceneId afterConfirm;
};
void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }

class HeldDirectionTest : public GameFixture, public ::testing::WithParamInterface<HeldCase> {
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

  // Plays into the screen of `c` with its key held from long before it opens.
  void OpenHolding(const HeldCase& c) {
    if (c.opening == Opening::PracticeResult) {
      game.practice->Start(game, 2);
    } else {
      StartGame();
    }
    platform.PressKey(c.key, true);
    switch (c.opening) {
      case Opening::DeathIntoContinue:
        // The last life: a bullet on the player each pass until one hits.
        game.lives = 0;
        for (int pass = 0; pass < 400 && game.scene == ScenePlay; ++pass) {
          Player& player = *game.player;
          player.invincibleFrames = 0;
          if (player.dead == 0 && player.hitTimer == 0) {
            game.bullet->SpawnBullet(0, player.x, player.y, 0.0f, 0.0f, 0, 0);
          }
          Pass();
        }
        break;
      case Opening::PauseInPlay:
        Passes(40);
        Tap(kKeyEscape);
        break;
      case Opening::PracticeResult:
        for (int pass = 0; pass < 600 && game.boss->spellActive == 0; ++pass) {
          game.player->invincibleFrames = 1000;
          Pass();
        }
        game.boss->hitPoints = 0;
        for (int pass = 0; pass < 400 && game.scene == ScenePlay; ++pass) {
          game.player->invincibleFrames = 1000;
          Pass();
        }
        break;
    }
    ASSERT_EQ(game.scene, c.scene);
    ASSERT_GT(game.input->heldFrames[0][ButtonDown] + game.input->heldFrames[0][ButtonUp], 25);
  }

  int Cursor(SceneId scene) const {
    return scene == ScenePracticeResult ? game.practice->cursor : game.menu->cursor;
  }

  TempWorkFolder folder;
};

const HeldCase kHeldCases[] = {
    {"DownThroughDeathIntoTheContinuePrompt", Opening::DeathIntoContinue, kKeyDown, SceneContinue,
     ScenePlay},
    {"UpThroughDeathIntoTheContinuePrompt", Opening::DeathIntoContinue, kKeyUp, SceneContinue,
     ScenePlay},
    {"DownIntoThePauseMenu", Opening::PauseInPlay, kKeyDown, ScenePause, ScenePlay},
    {"DownIntoThePracticeResult", Opening::PracticeResult, kKeyDown, ScenePracticeResult,
     ScenePlay},
    {"UpIntoThePracticeResult", Opening::PracticeResult, kKeyUp, ScenePracticeResult, ScenePlay},
};
}  // namespace

TEST_P(HeldDirectionTest, DoesNotMoveTheCursorUntilReleasedAndAConfirmTakesTheFirstLine) {
  const HeldCase& c = GetParam();
  OpenHolding(c);
  // Held on past the menus' repeat (25, 30, 35, ...): the cursor stays on the first line.
  for (int pass = 0; pass < 60; ++pass) {
    Pass();
    ASSERT_EQ(Cursor(c.scene), 0) << "pass " << pass;
  }
  // Confirmed with the direction still held: the first line is taken.
  int livesBefore = game.lives;
  Tap(kKeyLeftShift);
  platform.PressKey(c.key, false);
  EXPECT_EQ(game.scene, c.afterConfirm);
  if (c.scene == SceneContinue) {
    EXPECT_EQ(game.lives, game.initialLives);
    EXPECT_GT(game.lives, livesBefore);
  }
  if (c.scene == ScenePracticeResult) {
    EXPECT_EQ(game.practice->spell, 2);  // a retry
  }
}

TEST_P(HeldDirectionTest, APressMadeThereMovesAndRepeatsAsDesigned) {
  const HeldCase& c = GetParam();
  OpenHolding(c);
  Passes(10);
  platform.PressKey(c.key, false);
  Pass();
  ASSERT_EQ(Cursor(c.scene), 0);
  // Pressed again at the menu: one step at once, then the repeat from the 25th pass.
  platform.PressKey(c.key, true);
  int moves = 0;
  for (int pass = 1; pass <= 25; ++pass) {
    int before = Cursor(c.scene);
    Pass();
    if (Cursor(c.scene) != before) ++moves;
    if (pass == 1) {
      EXPECT_EQ(moves, 1);
    }
  }
  EXPECT_EQ(moves, 2);
  platform.PressKey(c.key, false);
}

INSTANTIATE_TEST_SUITE_P(Screens, HeldDirectionTest, ::testing::ValuesIn(kHeldCases),
                         [](const ::testing::TestParamInfo<HeldCase>& param) {
                           return std::string(param.param.name);
                         });
