// The play-field frame and the HUD, and the background behind the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "boss/boss.h"
#include "bullets/bullet.h"
#include "core/helpers.h"
#include "player/player.h"
#include "stage/background.h"
#include "stage/background_frame.h"
#include "tests/game_fixture.h"

namespace {
// Equality covers the image and position only. The blend fields travel along for tests that check
// them by hand, so an expected list can leave them out, and matching lists say nothing about
// opacity.
struct Shown {
  ImageHandle image;
  int x, y;
  int blendMode = kBlendNone;
  int blendValue = 0;
  bool operator==(const Shown& other) const {
    return image == other.image && x == other.x && y == other.y;
  }
};
std::ostream& operator<<(std::ostream& out, const Shown& shown) {
  return out << "{image " << shown.image << " at " << shown.x << "," << shown.y << "}";
}

class HudTest : public GameFixture {
 protected:
  // The base start-up has to run first, since it builds the frame and the game objects used here.
  // The player's y of 420 is well below the top of the field, where the HUD thins out, so tests
  // see full opacity unless they move the player.
  void SetUp() override {
    GameFixture::SetUp();
    frame = game.backgroundFrame.get();
    game.bullet->Reset();
    game.boss->active = 0;
    game.player->x = 320.0f;
    game.player->y = 420.0f;
  }

  // Clearing first leaves one frame's draws in the log. It also invalidates the pointers that
  // DrawsOf and Texts returned earlier, so fetch them again after each call.
  void DrawHud() {
    platform.draws.clear();
    frame->Draw(game);
  }
  // Keeps the order of drawing. Rectangle draws, such as the upright cut-in band, and text are
  // left out.
  std::vector<Shown> Images() const {
    std::vector<Shown> shown;
    for (const DrawCall& call : platform.draws) {
      if (call.op == DrawOp::Image || call.op == DrawOp::ImageRotated) {
        shown.push_back({call.image, call.x, call.y, call.blendMode, call.blendValue});
      }
    }
    return shown;
  }
  // Lists the digits from the highest place down, 12 pixels apart, with leading zeros: value 37 in
  // 4 places gives 0, 0, 3, 7 at x, x + 12, x + 24 and x + 36. Places above the count are dropped,
  // not clamped, so callers pass the value already capped.
  std::vector<Shown> Digits(int places, int x, int y, int value) const {
    std::vector<Shown> digits;
    for (int k = places - 1; k >= 0; --k) {
      int digit = value / static_cast<int>(std::pow(10, k)) % 10;
      digits.push_back({frame->glyphs[digit], x + 12 * (places - 1 - k), y});
    }
    return digits;
  }
  std::vector<const DrawCall*> DrawsOf(ImageHandle image) const {
    std::vector<const DrawCall*> found;
    for (const DrawCall& call : platform.draws) {
      if (call.image == image) found.push_back(&call);
    }
    return found;
  }
  // Writes the boss's fields directly, without running an update, so the values are exactly those
  // given when the HUD is drawn. Spell number 0 stands for the time between spells. The boss at x
  // 200 is 120 pixels from the player, too far for the marker to thin.
  void StartSpell(int spellNumber, int hitPoints, int maxHitPoints, float timer, int cutIn) {
    Boss& boss = *game.boss;
    boss.active = 1;
    boss.spellNumber = spellNumber;
    boss.hitPoints = hitPoints;
    boss.maxHitPoints = maxHitPoints;
    boss.timer = timer;
    boss.cutInTimer = cutIn;
    boss.x = 200.0f;
    boss.attacksLeft = 2;
  }
  std::vector<const DrawCall*> Texts() const {
    std::vector<const DrawCall*> texts;
    for (const DrawCall& call : platform.draws) {
      if (call.op == DrawOp::Text) texts.push_back(&call);
    }
    return texts;
  }

  BackgroundFrame* frame = nullptr;
};

// The last two fields are what the panel should show after clamping. Bullets and lives need no
// such field: 2048 fits its four places, and -1 lives gives no icons.
struct PanelCase {
  int fps, lives, grazes, bullets;
  int fpsShown, grazesShown;
};
}  // namespace

TEST_F(HudTest, WithoutABossOnlyTheFrameThePanelAndTheFpsAreDrawn) {
  const PanelCase cases[] = {
      {60, 2, 37, 3, 60, 37},
      {7, 0, 0, 0, 7, 0},
      {100, 1, 10000, 2048, 99, 9999},  // out of places: clamped, never past the glyphs
      {250, -1, 123456, 12, 99, 9999},
  };
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.fps);
    game.framesPerSecond = c.fps;
    game.lives = c.lives;
    game.grazeCount = c.grazes;
    game.bullet->Reset();
    for (int i = 0; i < c.bullets; ++i) game.bullet->slots[i].active = 1;
    DrawHud();

    // Built in drawing order, because the comparison below is element by element: frame, bullet
    // count, life icons, graze count, frame rate.
    std::vector<Shown> expected = {{frame->frameImage, 0, 0}};
    for (const Shown& digit : Digits(4, 550, 50, c.bullets)) expected.push_back(digit);
    for (int i = 0; i < c.lives; ++i) expected.push_back({frame->lifeIcon, 550 + 16 * i, 95});
    for (const Shown& digit : Digits(4, 550, 135, c.grazesShown)) expected.push_back(digit);
    expected.push_back({frame->glyphs[c.fpsShown / 10], 566, 436});
    expected.push_back({frame->glyphs[c.fpsShown % 10], 578, 436});
    // The letters "fps". The glyph indices keep the alphabet's spacing: p comes ten after f, and s
    // three after p.
    expected.push_back({frame->glyphs[57], 594, 436});
    expected.push_back({frame->glyphs[67], 606, 436});
    expected.push_back({frame->glyphs[70], 618, 436});
    EXPECT_EQ(Images(), expected);
    // Images() skips text and rectangles, so equal totals show that none of those were drawn
    // either.
    EXPECT_EQ(platform.draws.size(), expected.size());
    for (const Shown& shown : Images()) EXPECT_EQ(shown.blendMode, kBlendNone);
  }
}

TEST_F(HudTest, SpellDisplayShowsNameCounterAndTimer) {
  StartSpell(2, 377, 500, 57.9f, 0);
  DrawHud();
  auto line = DrawsOf(frame->spellNameLine);
  // Spell numbers start at 1 and strips at 0, so spell 2 uses strip 1.
  auto name = DrawsOf(frame->spellNameStrips[1]);
  ASSERT_EQ(line.size(), 1u);
  ASSERT_EQ(name.size(), 1u);
  EXPECT_EQ(line[0]->x, 238);
  EXPECT_EQ(line[0]->y, 60);
  EXPECT_EQ(name[0]->y, 42);
  auto texts = Texts();
  ASSERT_EQ(texts.size(), 1u);
  // The counter shows damage dealt, not hit points left: 500 - 377 = 123.
  EXPECT_EQ(texts[0]->text, "0123/0500");
  EXPECT_EQ(texts[0]->y, 18);
  // Nine characters centred on x 320, the middle of the field (128 + 384 / 2).
  EXPECT_EQ(texts[0]->x, 320 - 9 * platform.textWidthPerByte / 2);
  EXPECT_EQ(texts[0]->colour, PackColor(255, 127, 127));
  EXPECT_EQ(texts[0]->font, game.fontLarge);
  std::vector<Shown> images = Images();
  std::vector<Shown> timer = Digits(2, 482, 24, 57);
  // The two digits must appear side by side and in order somewhere among the images.
  EXPECT_NE(std::search(images.begin(), images.end(), timer.begin(), timer.end()), images.end());

  // At the start of a spell the name slides up from 180 pixels lower.
  game.boss->cutInTimer = 180;
  DrawHud();
  EXPECT_EQ(DrawsOf(frame->spellNameStrips[1])[0]->y, 222);
  EXPECT_EQ(DrawsOf(frame->spellNameLine)[0]->y, 240);
}

TEST_F(HudTest, TimerShowsTwoPlacesCappedAt99) {
  // Fractions are cut off, not rounded (57.5 shows 57), and a time below zero shows 0.
  const std::pair<float, int> cases[] = {{999.0f, 99}, {100.0f, 99}, {99.99f, 99},
                                         {57.5f, 57},  {0.5f, 0},    {-3.0f, 0}};
  for (auto [timer, shown] : cases) {
    SCOPED_TRACE(timer);
    StartSpell(1, 500, 500, timer, 0);
    DrawHud();
    std::vector<Shown> images = Images();
    std::vector<Shown> digits = Digits(2, 482, 24, shown);
    EXPECT_NE(std::search(images.begin(), images.end(), digits.begin(), digits.end()),
              images.end());
  }
}

TEST_F(HudTest, BetweenSpellsOnlyTheTimerShows) {
  StartSpell(0, 1, 1, 99.0f, 0);
  DrawHud();
  EXPECT_TRUE(Texts().empty());
  EXPECT_TRUE(DrawsOf(frame->spellNameLine).empty());
  for (ImageHandle strip : frame->spellNameStrips) EXPECT_TRUE(DrawsOf(strip).empty());
  std::vector<Shown> images = Images();
  std::vector<Shown> timer = Digits(2, 482, 24, 99);
  EXPECT_NE(std::search(images.begin(), images.end(), timer.begin(), timer.end()), images.end());
  // The band is still drawn, at opacity 0, once the cut-in has run out.
  for (const DrawCall* band : DrawsOf(frame->cutInBand)) EXPECT_EQ(band->blendValue, 0);

  // A spell whose hit points are used up shows its name but no counter.
  StartSpell(3, 0, 800, 50.0f, 0);
  DrawHud();
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(DrawsOf(frame->spellNameStrips[2]).size(), 1u);
}

// The scroll is three pixels for each step the timer has fallen from 180, wrapped at 448: at 20,
// 160 * 3 = 480 gives 32. The opacity is twice the timer, capped at 255: 100 gives 200, and 128
// already gives 255.
struct BandCase {
  int cutIn;
  int scroll;
  int opacity;
};

TEST_F(HudTest, CutInBandScrollsBothWaysAndFades) {
  for (BandCase c : {BandCase{180, 0, 255}, BandCase{128, 156, 255}, BandCase{100, 240, 200},
                     BandCase{20, 32, 40}, BandCase{0, 92, 0}}) {
    SCOPED_TRACE(c.cutIn);
    StartSpell(1, 500, 500, 99.0f, c.cutIn);
    DrawHud();
    auto band = DrawsOf(frame->cutInBand);
    ASSERT_EQ(band.size(), 5u);
    int s = c.scroll;
    EXPECT_EQ(band[0]->op, DrawOp::ImageRect);
    // The upright band is drawn in two pieces that wrap round the field's 448 rows. With s = 156,
    // the first 292 source rows start at y 172, and the remaining 156 fill the gap above, from y
    // 16. At s = 0 the second piece is still drawn, with height 0.
    EXPECT_EQ((std::vector<int>{band[0]->x, band[0]->y, band[0]->x2, band[0]->y2, band[0]->width,
                                band[0]->height}),
              (std::vector<int>{160, 16 + s, 0, 0, 96, 448 - s}));
    EXPECT_EQ((std::vector<int>{band[1]->x, band[1]->y, band[1]->x2, band[1]->y2, band[1]->width,
                                band[1]->height}),
              (std::vector<int>{160, 16, 0, 448 - s, 96, s}));
    // Centres of the three turned copies. They lie 448 apart, the wrap length, so the row moves
    // right without a gap as s grows.
    const int across[] = {s + 576, s + 128, s - 320};
    for (int i = 0; i < 3; ++i) {
      const DrawCall& turned = *band[2 + i];
      EXPECT_EQ(turned.op, DrawOp::ImageRotated);
      EXPECT_EQ(turned.x, across[i]);
      EXPECT_EQ(turned.y, 368);
      EXPECT_DOUBLE_EQ(turned.angle, -kPi / 2);
      EXPECT_DOUBLE_EQ(turned.scale, 1.0);
    }
    for (const DrawCall* call : band) {
      EXPECT_EQ(call->blendMode, kBlendAlpha);
      EXPECT_EQ(call->blendValue, c.opacity);
      EXPECT_EQ(call->transparent, 1);
    }
  }
}

TEST_F(HudTest, TopFadeThinsOnlyTheHudInsideTheField) {
  StartSpell(1, 300, 500, 80.0f, 0);
  // Must follow StartSpell, which sets this to 2.
  game.boss->attacksLeft = 3;
  game.player->y = 40.0f;
  game.lives = 1;
  DrawHud();
  std::vector<ImageHandle> faded = {frame->spellNameLine, frame->spellNameStrips[0],
                                    frame->bossNameStrips[0]};
  for (ImageHandle image : faded) {
    auto calls = DrawsOf(image);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->blendMode, kBlendAlpha);
    EXPECT_EQ(calls[0]->blendValue, 136);
  }
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0]->blendValue, 136);
  std::vector<Shown> icons;
  for (const DrawCall* icon : DrawsOf(frame->lifeIcon)) {
    icons.push_back({icon->image, icon->x, icon->y, icon->blendMode, icon->blendValue});
  }
  // One life in the panel, at full opacity; three attack icons under the boss's name, faded.
  std::vector<Shown> expectedIcons = {{frame->lifeIcon, 550, 95},
                                      {frame->lifeIcon, 140, 44},
                                      {frame->lifeIcon, 152, 44},
                                      {frame->lifeIcon, 164, 44}};
  // This compares order and position only, so the opacities are checked separately below.
  EXPECT_EQ(icons, expectedIcons);
  EXPECT_EQ(icons[0].blendMode, kBlendNone);
  for (size_t i = 1; i < icons.size(); ++i) EXPECT_EQ(icons[i].blendValue, 136);
  // Timer digits are faded too; the frame, the band and the marker are not.
  for (const DrawCall& call : platform.draws) {
    if (call.op == DrawOp::Image && call.y == 24) {
      EXPECT_EQ(call.blendValue, 136);
    }
  }
  EXPECT_EQ(DrawsOf(frame->frameImage)[0]->blendMode, kBlendNone);
  // The band's 0 comes from its run-out cut-in timer, not from the top fade, which would give 136.
  EXPECT_EQ(DrawsOf(frame->cutInBand)[0]->blendValue, 0);
  EXPECT_EQ(DrawsOf(frame->enemyMarker)[0]->blendValue, 192);
  // Drawing must put the blend mode back, or whatever is drawn next would be faded too.
  EXPECT_EQ(platform.blendMode, kBlendNone);

  game.player->y = 80.0f;
  DrawHud();
  EXPECT_EQ(DrawsOf(frame->bossNameStrips[0])[0]->blendMode, kBlendNone);
}

TEST_F(HudTest, MarkerPulsesWhileTheBossIsNearlySpent) {
  // One 16-frame period, in steps of 16 from 64 up to 192 and back. Frame 40 is index 8, the peak.
  const int pulse[16] = {64, 80, 96, 112, 128, 144, 160, 176, 192, 176, 160, 144, 128, 112, 96, 80};
  StartSpell(1, 1, 500, 99.0f, 0);
  // Beyond 64 pixels from the boss, so the thinning under the boss does not disturb the pulse
  // values.
  game.player->x = game.boss->x + 100.0f;
  for (int hitPoints : {1, 10, 500, 2, 9, 0, -4}) {
    // Exactly 1 hit point is the exception and stays steady at 192, while 0 and negative values
    // pulse.
    bool pulses = hitPoints < 10 && hitPoints != 1;
    game.boss->hitPoints = hitPoints;
    for (int frameCount = 32; frameCount < 48; ++frameCount) {
      game.frameCount = frameCount;
      DrawHud();
      auto marker = DrawsOf(frame->enemyMarker);
      ASSERT_EQ(marker.size(), 1u);
      EXPECT_EQ(marker[0]->blendValue, pulses ? pulse[frameCount % 16] : 192)
          << "hit points " << hitPoints << " frame " << frameCount;
      EXPECT_EQ(marker[0]->x, 200);
      // Eight pixels below the field's bottom edge, 16 + 448 = 464.
      EXPECT_EQ(marker[0]->y, 472);
      EXPECT_EQ(marker[0]->op, DrawOp::ImageRotated);
    }
  }
}

TEST_F(HudTest, MarkerThinsOutRightUnderTheBoss) {
  StartSpell(1, 300, 500, 99.0f, 0);
  // The opacity depends on the distance alone, the same on both sides. It rises from 69 directly
  // underneath to 192 at 64 pixels and stays there.
  const std::pair<float, int> cases[] = {
      {0.0f, 69},   {14.0f, 96},   {-14.0f, 96},  {63.5f, 191},
      {64.0f, 192}, {-64.0f, 192}, {150.0f, 192},
  };
  for (auto [offset, opacity] : cases) {
    game.player->x = game.boss->x + offset;
    DrawHud();
    EXPECT_EQ(DrawsOf(frame->enemyMarker)[0]->blendValue, opacity) << offset;
  }
}

TEST(BackgroundTest, CoversTheFieldOpaqueWithSmoothScaling) {
  RecordingBackend platform;
  platform.missingImageWidth = 512;
  platform.missingImageHeight = 512;
  // This test has no fixture, so it installs the backend itself, before anything loads a picture.
  UseBackend(&platform);
  GameContext game;
  {
    // The inner scope destroys the background while the backend is still installed, so the count
    // after it shows that the destructor released the picture.
    Background background(game);
    background.LoadBackground();
    background.LoadBackground();
    EXPECT_EQ(platform.liveImages(), 1);  // the first picture was released before the reload
    EXPECT_EQ(platform.Image(background.backImage)->path, "zelvor\\back1.tga");
    background.Draw(game);
    ASSERT_EQ(platform.draws.size(), 1u);
    const DrawCall& call = platform.draws[0];
    EXPECT_EQ(call.op, DrawOp::ImageRect);
    // Destination corner, source corner, then size: the picture's top left 384 x 448 pixels land
    // on the field, which spans x 128 to 511 and y 16 to 463.
    EXPECT_EQ((std::vector<int>{call.x, call.y, call.x2, call.y2, call.width, call.height}),
              (std::vector<int>{128, 16, 0, 0, 384, 448}));
    EXPECT_EQ(call.transparent, 0);
    EXPECT_EQ(call.smooth, 1);
  }
  EXPECT_EQ(platform.liveImages(), 0);
  // The backend is a local variable, so it must be detached before it goes out of scope.
  UseBackend(nullptr);
}
