#include "stage/background_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "boss/boss.h"
#include "bullets/bullet.h"
#include "core/helpers.h"
#include "game/game_context.h"
#include "player/player.h"

namespace {
constexpr int kSpellStripsAcross = 4;
constexpr int kGlyphsAcross = 26;
constexpr int kCutInLength = 448;  // the band's length, and the distance between its copies
constexpr int kCutInStart = 180;   // the boss's cutInTimer at the start of a spell
// The "fps" label after the two digits.
constexpr int kFpsLabelGlyphs[] = {57, 67, 70};
// The frame rate's place: low in the right-hand panel, its last letter well clear of the
// window's edge and the whole counter above the foot, where the replay viewer puts its line.
constexpr int kFpsX = 566, kFpsY = 436;
constexpr int kGlyphStep = 12;
constexpr int kFpsLabelGap = 4;  // between the digits and the label

// Inside the top of the field the HUD thins out while the player is under it, so that the
// player stays visible: opacity 64 at y 16, full from y 80.
void TopFade(const Player& player) {
  if (player.y < 80.0f)
    SetBlend(kBlendAlpha, static_cast<int>((player.y - 16.0f) * 3.0f + 64.0f));
  else
    SetBlend(kBlendNone, 0);
}

// The marker pulses while the boss is nearly spent (below 10 and not exactly 1, the value it
// holds between spells) and thins out while the player is close under it.
int MarkerOpacity(const GameContext& game, const Boss& boss, const Player& player) {
  int base = 192;
  if (boss.hitPoints < 10 && boss.hitPoints != 1) {
    int m = game.frameCount % 16;
    if (m < 0) m += 16;
    base = m < 8 ? 16 * (m + 4) : 16 * (20 - m);
  }
  if (player.x > boss.x - 64.0f && player.x < boss.x + 64.0f) {
    return static_cast<int>((std::fabs(boss.x - player.x) + 36.0f) / 100.0f *
                            static_cast<float>(base));
  }
  return base;
}
}  // namespace

BackgroundFrame::BackgroundFrame(GameContext& game) {
  frameImage = LoadImageFile("zelvor\\background_frame.tga");
  for (int k = 0; k < 256; ++k) {
    spellNameStrips[k] = CutSubImage((k % kSpellStripsAcross) * 256, (k / kSpellStripsAcross) * 16,
                                     256, 16, game.spellSheet);
  }
  for (int k = 0; k < 78; ++k) {
    glyphs[k] = CutSubImage((k % kGlyphsAcross) * 16, (k / kGlyphsAcross + 1) * 16, 16, 16,
                            game.otherSheet);
  }
  lifeIcon = CutSubImage(160, 0, 16, 16, game.otherSheet);
  spellNameLine = CutSubImage(0, 64, 272, 6, game.otherSheet);
  for (int k = 0; k < 16; ++k) {
    bossNameStrips[k] = CutSubImage(96, 80 + 16 * k, 144, 16, game.otherSheet);
  }
  enemyMarker = CutSubImage(112, 0, 46, 16, game.otherSheet);
  cutInBand = CutSubImage(416, 0, 96, 448, game.otherSheet);
}

BackgroundFrame::~BackgroundFrame() {
  ReleaseImage(frameImage);
  for (ImageHandle strip : spellNameStrips) ReleaseImage(strip);
  for (ImageHandle glyph : glyphs) ReleaseImage(glyph);
  ReleaseImage(lifeIcon);
  ReleaseImage(spellNameLine);
  for (ImageHandle strip : bossNameStrips) ReleaseImage(strip);
  ReleaseImage(enemyMarker);
  ReleaseImage(cutInBand);
}

void BackgroundFrame::Draw(GameContext& game) {
  const Boss& boss = *game.boss;
  const Player& player = *game.player;
  if (boss.active) DrawSpell(game);
  DrawPanel(game);
  if (boss.active) {
    SetBlend(kBlendAlpha, MarkerOpacity(game, boss, player));
    DrawImageRotated(static_cast<int>(boss.x), 472, 1.0, 0.0, enemyMarker, 1, 0);
    SetBlend(kBlendNone, 255);
    TopFade(player);
    DrawImage(136, 32, bossNameStrips[0], 1);
    for (int i = 0; i < boss.attacksLeft; ++i) DrawImage(140 + 12 * i, 44, lifeIcon, 1);
    SetBlend(kBlendNone, 0);
  }
  // Two places only; a rate of 100 or more shows as 99 instead of reading past the glyphs.
  int fps = std::clamp(game.framesPerSecond, 0, 99);
  DrawImage(kFpsX, kFpsY, glyphs[fps / 10], 1);
  DrawImage(kFpsX + kGlyphStep, kFpsY, glyphs[fps % 10], 1);
  for (int i = 0; i < 3; ++i) {
    DrawImage(kFpsX + 2 * kGlyphStep + kFpsLabelGap + kGlyphStep * i, kFpsY,
              glyphs[kFpsLabelGlyphs[i]], 1);
  }
}

void BackgroundFrame::DrawSpell(GameContext& game) {
  const Boss& boss = *game.boss;
  int t = boss.cutInTimer;
  // The band scrolls 3 pixels a frame, wrapping at its length, and fades as the cut-in ends.
  SetBlend(kBlendAlpha, std::min(2 * t, 255));
  int s = ((kCutInStart - t) * 3) % kCutInLength;
  if (s < 0) s += kCutInLength;
  DrawImageRect(160, 16 + s, 0, 0, 96, kCutInLength - s, cutInBand, 1, 0);
  DrawImageRect(160, 16, 0, kCutInLength - s, 96, s, cutInBand, 1, 0);
  for (int x : {s + 576, s + 128, s - 320}) {
    DrawImageRotated(x, 368, 1.0, -kPi / 2.0, cutInBand, 1, 0);
  }
  SetBlend(kBlendNone, 0);

  TopFade(*game.player);
  if (boss.spellNumber >= 1 && boss.spellNumber <= 256) {
    DrawImage(238, t + 60, spellNameLine, 1);
    DrawImage(238, t + 42, spellNameStrips[boss.spellNumber - 1], 1);
  }
  if (boss.hitPoints > 0 && boss.spellNumber != 0) {
    // Damage done to the spell out of its total; "%04d/%04d" of two ints always fits.
    char counter[32];
    std::snprintf(counter, sizeof counter, "%04d/%04d", boss.maxHitPoints - boss.hitPoints,
                  boss.maxHitPoints);
    DrawCentredText(counter, game.fontLarge, 18, PackColor(255, 127, 127));
  }
  // Two places: the timer starts at 999 and shows 99 until it falls below 100.
  int seconds = std::clamp(static_cast<int>(boss.timer), 0, 99);
  DrawNumber(2, 482, 24, static_cast<unsigned int>(seconds), glyphs);
  SetBlend(kBlendNone, 0);
}

void BackgroundFrame::DrawPanel(GameContext& game) {
  SetBlend(kBlendNone, 0);
  // The frame's middle is see-through: the field and the spell display show through it.
  DrawImage(0, 0, frameImage, 1);
  DrawNumber(4, 550, 50, static_cast<unsigned int>(game.bullet->CountActiveBullets()), glyphs);
  for (int i = 0; i < game.lives; ++i) DrawImage(550 + 16 * i, 95, lifeIcon, 1);
  // Four places: a long game's 10000th graze shows as 9999 (DrawNumber clamps).
  DrawNumber(4, 550, 135, static_cast<unsigned int>(std::max(game.grazeCount, 0)), glyphs);
}
