// The real game drawn by the SDL platform in a window, with the generated art: a practised
// spell's result. The same still field is drawn with and without the result over it; every
// pixel the result changes lies in its panel, the boss at rest above it is untouched, and the
// panel darkens the field under it. The pictures are kept where KELVARO_SHOT_DIR names a folder.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "boss/boss.h"
#include "game/game_context.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend_internal.h"
#include "player/player.h"
#include "practice/practice.h"

namespace {
// Windowed, as a person answering No to the full-screen question.
class WindowedBackend : public SdlBackend {
 public:
  bool AskYesNo(const char*, const char*) override { return false; }
};

struct Picture {
  std::vector<Uint32> pixels;  // 0xRRGGBB, 640 x 480
  Uint32 At(int x, int y) const { return pixels[static_cast<size_t>(y) * 640 + x] & 0xffffff; }
};

int Brightness(Uint32 rgb) { return ((rgb >> 16) & 0xff) + ((rgb >> 8) & 0xff) + (rgb & 0xff); }

class PracticeResultWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/kelvaro_result_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    UseBackend(&window_);
    gGame = GameContext{};
    ASSERT_TRUE(StartUp(gGame)) << "the window tests need an X display (xvfb-run)";
    started_ = true;
    gGame.randomSeed = 7;
  }
  void TearDown() override {
    if (started_) ShutDown(gGame);
    UseBackend(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Draws the frame as it stands and reads the canvas back; kept as `name` when asked.
  Picture Draw(const std::string& name) {
    gGame.Draw();
    std::string bitmap = (folder_ / (name + ".bmp")).string();
    EXPECT_EQ(SaveScreenBitmap(0, 0, 640, 480, bitmap.c_str()), 0);
    Picture picture;
    SDL_Surface* loaded = SDL_LoadBMP(bitmap.c_str());
    if (loaded == nullptr) {
      ADD_FAILURE() << SDL_GetError();
      return picture;
    }
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    picture.pixels.resize(640 * 480);
    for (int y = 0; y < 480; ++y) {
      const auto* row =
          reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch);
      std::copy(row, row + 640, picture.pixels.begin() + y * 640);
    }
    SDL_FreeSurface(rgb);
    if (const char* keep = std::getenv("KELVARO_SHOT_DIR")) {
      std::error_code ignored;
      std::filesystem::copy_file(bitmap, std::filesystem::path(keep) / (name + ".bmp"),
                                 std::filesystem::copy_options::overwrite_existing, ignored);
    }
    return picture;
  }

  WindowedBackend window_;
  std::filesystem::path folder_;
  bool started_ = false;
};

TEST_F(PracticeResultWindowTest, TheResultSitsInItsPanelBelowTheBoss) {
  GameContext& game = gGame;
  struct Case {
    Language language;
    int spell;
    bool captured;
    const char* name;
  };
  for (Case c : {Case{Language::English, 3, true, "practice_result_en"},
                 Case{Language::Japanese, 5, false, "practice_result_ja"}}) {
    SCOPED_TRACE(c.name);
    game.profile.settings.language = c.language;
    game.practice->Start(game, c.spell);
    for (int update = 0; update < 400 && game.boss->spellActive == 0; ++update) game.Update();
    ASSERT_NE(game.boss->spellActive, 0);
    for (int update = 0; update < 150; ++update) {
      game.player->invincibleFrames = 1 << 28;
      game.Update();
    }
    if (c.captured)
      game.boss->hitPoints = 0;
    else
      game.boss->timer = -0.5f;
    for (int update = 0; update < 200 && game.scene != ScenePracticeResult; ++update) game.Update();
    ASSERT_EQ(game.scene, ScenePracticeResult);
    // The same still field, as play draws it, then with the result over it.
    game.scene = ScenePlay;
    Picture field = Draw(std::string(c.name) + "_field");
    game.scene = ScenePracticeResult;
    Picture result = Draw(c.name);

    int changedInPanel = 0, darkened = 0, outside = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (field.At(x, y) == result.At(x, y)) continue;
        bool inPanel = x >= Practice::kPanelLeft && x < Practice::kPanelRight &&
                       y >= Practice::kPanelTop && y < Practice::kPanelBottom;
        if (!inPanel) {
          ++outside;
          continue;
        }
        ++changedInPanel;
        darkened += Brightness(result.At(x, y)) < Brightness(field.At(x, y)) ? 1 : 0;
      }
    }
    EXPECT_EQ(outside, 0);
    // Most of the panel is the field darkened; its lines are the rest.
    int panelPixels = (Practice::kPanelRight - Practice::kPanelLeft) *
                      (Practice::kPanelBottom - Practice::kPanelTop);
    EXPECT_GT(darkened, panelPixels / 2);
    EXPECT_GT(changedInPanel - darkened, 2000);  // the name, the verdict, the figures, the menu
    // The boss at home, her whole picture drawn and untouched.
    EXPECT_NEAR(game.boss->x, 320.0f, 1.0f);
    EXPECT_NEAR(game.boss->y, 128.0f, 1.0f);
    EXPECT_LE(static_cast<int>(game.boss->y) + 32, Practice::kPanelTop);
    game.ReturnToTitle();
    game.Update();
  }
}
}  // namespace
