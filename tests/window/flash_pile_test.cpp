// The real game drawn by the SDL platform in a window, with the generated art: where many
// bullets appear at one spot, their additive flashes and glows must not pile up into a white
// blot that hides the player and the bullets. Each attack runs from its start with the player
// standing still at its start point (every aimed volley then takes the same path, the worst
// case for piling up); the frames with the most flashes and with the most additive sprites
// are drawn and their full-white field pixels counted.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/main_loop.h"
#include "boss/boss.h"
#include "bullets/bullet.h"
#include "game/game_context.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend_internal.h"
#include "player/player.h"

namespace {
// Windowed, as a person answering No to the full-screen question.
class WindowedBackend : public SdlBackend {
 public:
  bool AskYesNo(const char*, const char*) override { return false; }
};

constexpr int kFieldLeft = 128, kFieldTop = 16, kFieldRight = 512, kFieldBottom = 464;

struct Pile {
  int flashes = 0;   // bullets drawn as their appear flash
  int additive = 0;  // every sprite drawn with additive blending, flashes included
};

// White to the eye: every channel within 2 % of full.
bool IsWhite(Uint32 rgb) {
  return ((rgb >> 16) & 0xff) >= 250 && ((rgb >> 8) & 0xff) >= 250 && (rgb & 0xff) >= 250;
}

Pile CountPile(const Bullet& bullets) {
  Pile pile;
  for (const BulletSlot& slot : bullets.slots) {
    if (slot.active == 0 || slot.delay > 0) continue;
    if (slot.appearTimer != 0) {
      ++pile.flashes;
      ++pile.additive;
    } else if (BulletKindInfo(slot.kind).additive) {
      ++pile.additive;
    }
  }
  return pile;
}

class FlashPileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/kelvaro_flash_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    UseBackend(&window_);
    gGame = GameContext{};
    ASSERT_TRUE(StartUp(gGame)) << "the window tests need an X display (xvfb-run)";
    started_ = true;
    // A fixed seed: the same volleys in every run.
    gGame.randomSeed = 7;
  }
  void TearDown() override {
    if (started_) ShutDown(gGame);
    UseBackend(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // A new game with the boss fighting attack `index` at its frame 1.
  void EnterAttack(int index) {
    GameContext& game = gGame;
    game.player->ResetPlayer(game);
    game.ResetStage();
    game.scene = ScenePlay;
    for (int i = 0; i < 151; ++i) game.Update();
    while (game.boss->attackIndex < index) {
      while (game.boss->attackFrame < 121) game.Update();
      game.boss->hitPoints = 0;
      game.Update();
    }
  }

  // Draws the current frame as the player sees it and returns the share of field pixels that
  // are white.
  double WhiteShare() {
    GameContext& game = gGame;
    // Untouchable for the test, but drawn as a player in plain play: no barrier, no blinking.
    int invincible = game.player->invincibleFrames;
    game.player->invincibleFrames = 0;
    game.Draw();
    game.player->invincibleFrames = invincible;
    std::string bitmap = (folder_ / "frame.bmp").string();
    // Saves never replace a file: the last frame's picture goes first.
    std::filesystem::remove(bitmap);
    EXPECT_EQ(SaveScreenBitmap(0, 0, 640, 480, bitmap.c_str()), 0);
    SDL_Surface* loaded = SDL_LoadBMP(bitmap.c_str());
    if (loaded == nullptr) {
      ADD_FAILURE() << SDL_GetError();
      return 1.0;
    }
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    int white = 0;
    for (int y = kFieldTop; y < kFieldBottom; ++y) {
      const auto* row =
          reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch);
      for (int x = kFieldLeft; x < kFieldRight; ++x) white += IsWhite(row[x]);
    }
    SDL_FreeSurface(rgb);
    return static_cast<double>(white) / ((kFieldRight - kFieldLeft) * (kFieldBottom - kFieldTop));
  }

  WindowedBackend window_;
  std::filesystem::path folder_;
  bool started_ = false;
};

// Each attack up to the end of its first full cycle of volleys.
struct AttackRun {
  int index;
  int lastFrame;
};

TEST_F(FlashPileTest, PiledFlashesAndGlowsLeaveTheFieldReadable) {
  GameContext& game = gGame;
  const AttackRun attacks[] = {{0, 540}, {1, 900}, {2, 1200}, {3, 1800}, {4, 2800}};
  for (const AttackRun& attack : attacks) {
    SCOPED_TRACE("attack " + std::to_string(attack.index));
    EnterAttack(attack.index);
    ASSERT_EQ(game.boss->attackIndex, attack.index);
    Pile most;
    double flashShare = 0, additiveShare = 0;
    int flashFrame = 0, additiveFrame = 0;
    while (game.boss->attackFrame < attack.lastFrame && game.boss->attackIndex == attack.index) {
      game.player->invincibleFrames = 1 << 28;
      game.boss->hitPoints = game.boss->maxHitPoints;
      game.Update();
      Pile pile = CountPile(*game.bullet);
      if (pile.flashes <= most.flashes && pile.additive <= most.additive) continue;
      double share = WhiteShare();
      if (pile.flashes > most.flashes) {
        most.flashes = pile.flashes;
        flashShare = share;
        flashFrame = game.boss->attackFrame;
      }
      if (pile.additive > most.additive) {
        most.additive = pile.additive;
        additiveShare = share;
        additiveFrame = game.boss->attackFrame;
      }
    }
    std::printf(
        "attack %d: most flashes %d (frame %d): %.2f %% white; most additive sprites %d "
        "(frame %d): %.2f %% white\n",
        attack.index, most.flashes, flashFrame, 100 * flashShare, most.additive, additiveFrame,
        100 * additiveShare);
    EXPECT_LT(flashShare, 0.02);
    EXPECT_LT(additiveShare, 0.02);
  }
}
}  // namespace
