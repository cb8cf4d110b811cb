// The generated assets, read the way the game reads them: pictures and effects out of
// zelvor.dat in the run folder, music from the plain files beside it. Every rectangle the
// game cuts must lie inside its sheet, and every one it draws must show something.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "platform/platform.h"
#include "platform/system/files.h"
#include "tests/sheet_picture.h"
#include "tests/sound_energy_by_frequency.h"

namespace {
struct Rect {
  int x, y, w, h;
};

enum class Look { Cut, Drawn, Additive, Opaque };  // Cut: inside the sheet, nothing more

struct Cell {
  const char* what;
  Rect rect;
  Look look;
};

bool Inside(const Picture& p, Rect r) {
  return r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= p.width &&
         r.y + r.h <= p.height;
}

// Share of the rectangle's pixels that a player sees: opaque enough, or for additive cells
// bright enough (their black adds nothing).
double VisibleShare(const Picture& p, Rect r, bool additive) {
  int visible = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      visible += (additive ? p.Light(x, y) : p.Alpha(x, y)) >= 32 ? 1 : 0;
  return static_cast<double>(visible) / (r.w * r.h);
}

int CountAlphaBelow255(const Picture& p, Rect r) {
  int count = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) count += p.Alpha(x, y) < 255 ? 1 : 0;
  return count;
}

int CountAlphaAbove0(const Picture& p, Rect r) {
  int count = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) count += p.Alpha(x, y) > 0 ? 1 : 0;
  return count;
}

void CheckCells(const char* sheet, int minWidth, int minHeight, const std::vector<Cell>& cells) {
  SCOPED_TRACE(sheet);
  const Picture picture = LoadPicture(sheet);
  ASSERT_GE(picture.width, minWidth);
  ASSERT_GE(picture.height, minHeight);
  for (const Cell& cell : cells) {
    SCOPED_TRACE(cell.what);
    const Rect r = cell.rect;
    ASSERT_TRUE(Inside(picture, r)) << r.x << "," << r.y << " " << r.w << "x" << r.h;
    if (cell.look == Look::Cut) continue;
    if (cell.look == Look::Opaque) {
      EXPECT_EQ(CountAlphaBelow255(picture, r), 0) << "drawn opaque, so it must have no holes";
      continue;
    }
    EXPECT_GE(VisibleShare(picture, r, cell.look == Look::Additive), 0.04);
  }
}

std::string Name(const char* stem, int index) { return std::string(stem) + std::to_string(index); }

// The bullet kinds' cells, as the bullet pool cuts them: shape group, size, x of colour 0 and
// step, rows of colours 0-4 and 5-9 (equal for one row of ten), additive or not.
struct BulletGroup {
  int firstKind, width, height, x0, xStep, y0to4, y5to9;
  bool additive;
};
constexpr BulletGroup kBulletGroups[] = {
    {0, 8, 8, 0, 16, 0, 0, false},         {10, 16, 16, 0, 24, 16, 40, false},
    {20, 32, 32, 120, 40, 16, 56, false},  {30, 8, 16, 328, 16, 0, 0, false},
    {40, 8, 16, 328, 16, 24, 24, false},   {50, 8, 16, 328, 16, 48, 48, false},
    {60, 16, 16, 0, 24, 64, 88, false},    {70, 64, 64, 160, 72, 376, 448, true},
    {80, 32, 32, 120, 40, 96, 136, false}, {90, 8, 16, 328, 16, 72, 72, false},
    {100, 16, 32, 0, 24, 112, 152, false}, {110, 16, 32, 0, 24, 192, 232, false},
    {120, 16, 16, 0, 24, 272, 296, false}, {130, 32, 32, 120, 40, 176, 216, true},
    {140, 16, 16, 0, 24, 320, 344, false}, {150, 32, 32, 120, 40, 256, 296, false},
    {160, 8, 16, 328, 16, 96, 96, false},
};

std::vector<Cell> BulletCells(std::vector<std::string>& names) {
  std::vector<Cell> cells;
  names.reserve(200);
  for (const BulletGroup& g : kBulletGroups) {
    const bool split = g.y0to4 != g.y5to9;
    for (int c = 0; c < 10; ++c) {
      const int column = split && c >= 5 ? c - 5 : c;
      const int y = split && c >= 5 ? g.y5to9 : g.y0to4;
      names.push_back(Name("kind ", g.firstKind + c));
      cells.push_back({names.back().c_str(),
                       {g.x0 + g.xStep * column, y, g.width, g.height},
                       g.additive ? Look::Additive : Look::Drawn});
    }
  }
  cells.push_back({"kind 170", {320, 176, 192, 192}, Look::Drawn});
  cells.push_back({"kind 171", {0, 392, 16, 64}, Look::Drawn});
  return cells;
}

bool Overlap(Rect a, Rect b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
}  // namespace

TEST(AssetsTest, BulletKindsSitInTheirOwnVisibleCells) {
  std::vector<std::string> names;
  const std::vector<Cell> cells = BulletCells(names);
  ASSERT_EQ(cells.size(), 172u);
  CheckCells("bullet.tga", 512, 512, cells);
  // A sprite that spilled into a neighbour's cell would show up in the neighbour's flash.
  for (size_t i = 0; i < cells.size(); ++i)
    for (size_t j = i + 1; j < cells.size(); ++j)
      EXPECT_FALSE(Overlap(cells[i].rect, cells[j].rect))
          << cells[i].what << " / " << cells[j].what;
}

TEST(AssetsTest, AdditiveBulletsAreLightOnBlack) {
  const Picture bullets = LoadPicture("bullet.tga");
  ASSERT_GE(bullets.width, 512);
  // The corners of an additive sprite add nothing. The large bubbles are bright on the rim
  // of their hit circle (radius 16) and dim inside it; the small glows are bright in the middle.
  const struct {
    Rect r;
    int brightFromCentre;
  } cells[] = {{{160, 376, 64, 64}, 15}, {{448, 448, 64, 64}, 15}, {{120, 176, 32, 32}, 0}};
  for (const auto& cell : cells) {
    const Rect r = cell.r;
    SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y));
    EXPECT_LE(bullets.Light(r.x, r.y), 8);
    EXPECT_LE(bullets.Light(r.x + r.w - 1, r.y + r.h - 1), 8);
    EXPECT_GE(bullets.Light(r.x + r.w / 2 + cell.brightFromCentre, r.y + r.h / 2), 200);
    if (cell.brightFromCentre > 0) {
      EXPECT_LE(bullets.Light(r.x + r.w / 2, r.y + r.h / 2), 64);
    }
  }
}

// Sprites drawn additively pile up where many bullets start at one spot: up to 48 appear
// flashes at once, rings of 24 bubbles. Each such cell leaves one colour channel empty, so a
// pile saturates into its colour and never turns white. Silver (colour 9) is white by nature.
TEST(AssetsTest, PilesOfAdditiveSpritesNeverTurnWhite) {
  const Picture bullets = LoadPicture("bullet.tga");
  ASSERT_GE(bullets.width, 512);
  std::vector<std::string> names;
  const std::vector<Cell> cells = BulletCells(names);
  constexpr int kLargestPile = 48;
  for (int kind : {10, 70, 130}) {  // the flash cells and the two additive groups
    for (int colour = 0; colour < 9; ++colour) {
      const Cell& cell = cells[static_cast<size_t>(kind + colour)];
      SCOPED_TRACE(cell.what);
      int weakest = 0;  // the most light the cell adds to its weakest channel
      for (int y = cell.rect.y; y < cell.rect.y + cell.rect.h; ++y) {
        for (int x = cell.rect.x; x < cell.rect.x + cell.rect.w; ++x) {
          const int channel = std::min(
              {bullets.Channel(x, y, 0), bullets.Channel(x, y, 1), bullets.Channel(x, y, 2)});
          weakest = std::max(weakest, channel * bullets.Alpha(x, y) / 255);
        }
      }
      EXPECT_LT(weakest * kLargestPile, 32) << "a pile adds " << weakest * kLargestPile;
    }
  }
}

TEST(AssetsTest, CharacterSheetsHaveEveryDrawnCell) {
  std::vector<std::string> names;
  names.reserve(300);
  std::vector<Cell> player;
  for (int i = 0; i < 45; ++i) {
    names.push_back(Name("body ", i));
    const bool drawn = i % 15 < 3;  // three animation frames in each of the three rows
    player.push_back({names.back().c_str(),
                      {(i % 15) * 32, (i / 15) * 48, 32, 48},
                      drawn ? Look::Drawn : Look::Cut});
  }
  player.push_back({"hit marker", {480, 0, 8, 8}, Look::Drawn});
  CheckCells("player.tga", 488, 144, player);

  std::vector<Cell> boss;
  for (int i = 0; i < 180; ++i) {
    names.push_back(Name("boss cell ", i));
    const bool drawn = i % 15 < 3 && i / 15 < 3;
    boss.push_back({names.back().c_str(),
                    {(i % 15) * 64, (i / 15) * 64, 64, 64},
                    drawn ? Look::Drawn : Look::Cut});
  }
  CheckCells("boss.tga", 960, 768, boss);

  std::vector<Cell> familiars;
  for (int i = 0; i < 32; ++i) {
    names.push_back(Name("familiar ", i));
    familiars.push_back({names.back().c_str(),
                         {((i % 16) + 1) * 64, ((i / 16) + 6) * 64, 64, 64},
                         i == 1 || i == 17 ? Look::Drawn : Look::Cut});
  }
  CheckCells("zako.tga", 1088, 512, familiars);

  CheckCells("item.tga", 96, 32,
             {{"small item", {0, 0, 32, 32}, Look::Drawn},
              {"large item", {32, 0, 32, 32}, Look::Drawn},
              {"cleared-bullet item", {64, 0, 32, 32}, Look::Drawn}});
}

namespace {
struct Colour {
  double r = 0, g = 0, b = 0;  // 0..1, as shown
};

Colour PixelColour(const Picture& p, int x, int y) {
  return {p.Channel(x, y, 2) / 255.0, p.Channel(x, y, 1) / 255.0, p.Channel(x, y, 0) / 255.0};
}

// A picture's pixel laid over `under` by its own alpha.
Colour Over(const Picture& p, int x, int y, Colour under) {
  const double a = p.Alpha(x, y) / 255.0;
  const Colour c = PixelColour(p, x, y);
  return {c.r * a + under.r * (1 - a), c.g * a + under.g * (1 - a), c.b * a + under.b * (1 - a)};
}

// Relative luminance of an sRGB colour, and the contrast ratio of two (1 to 21).
double Luminance(Colour c) {
  auto linear = [](double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}
double Contrast(double luminanceA, double luminanceB) {
  return (std::max(luminanceA, luminanceB) + 0.05) / (std::min(luminanceA, luminanceB) + 0.05);
}

Colour MeanColour(const Picture& p, Rect r) {
  Colour sum;
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) {
      const Colour c = PixelColour(p, x, y);
      sum.r += c.r, sum.g += c.g, sum.b += c.b;
    }
  }
  const double n = r.w * r.h;
  return {sum.r / n, sum.g / n, sum.b / n};
}

// The focus marker's middle (the hit circle) and its rim, by distance from its centre, as they
// show over a colour.
struct MarkerParts {
  double coreLuminance = 0, rimLuminance = 0;
};
MarkerParts MarkerLuminances(const Picture& player, Colour under) {
  double core = 0, rim = 0;
  int coreCount = 0, rimCount = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const double d = std::hypot(x + 0.5 - 4, y + 0.5 - 4);
      const double l = Luminance(Over(player, 480 + x, y, under));
      if (d < 1.5) core += l, ++coreCount;
      if (d >= 2.5 && d <= 3.5) rim += l, ++rimCount;
    }
  }
  return {core / coreCount, rim / rimCount};
}
}  // namespace

// The focus marker is drawn over the middle of the player's sprite, and over the sea where
// the sprite is thin: its core and its rim must stand apart from each other wherever it is,
// and its rim from the sprite around it.
TEST(AssetsTest, FocusMarkerStandsOutOnThePlayerAndTheSea) {
  const Picture player = LoadPicture("player.tga");
  const Picture sea = LoadPicture("back1.tga");
  ASSERT_GE(player.width, 488);
  ASSERT_GE(sea.width, 384);
  const Colour seaColour = MeanColour(sea, {0, 0, 384, 448});
  const MarkerParts onSea = MarkerLuminances(player, seaColour);
  const double coreToRim = Contrast(onSea.coreLuminance, onSea.rimLuminance);
  std::printf("focus marker: core to rim %.1f : 1, core to sea %.1f : 1\n", coreToRim,
              Contrast(onSea.coreLuminance, Luminance(seaColour)));
  EXPECT_GE(coreToRim, 7.0);
  EXPECT_GE(Contrast(onSea.coreLuminance, Luminance(seaColour)), 7.0);

  // On each animation cell: the sprite (over the sea) right round the marker, which covers
  // cell pixels 12..19 x 20..27 (its centre on the cell's centre, 16, 24).
  double worst = 100;
  for (int cell = 0; cell < 9; ++cell) {
    const int left = (cell % 3) * 32, top = (cell / 3) * 48;
    double contrast = 0;
    int count = 0;
    for (int y = 19; y <= 28; ++y) {
      for (int x = 11; x <= 20; ++x) {
        if (x > 11 && x < 20 && y > 19 && y < 28) continue;  // under the marker
        const double around = Luminance(Over(player, left + x, top + y, seaColour));
        contrast += Contrast(onSea.rimLuminance, around);
        ++count;
      }
    }
    worst = std::min(worst, contrast / count);
  }
  std::printf("focus marker: rim to the sprite round it %.1f : 1 (least of the cells)\n", worst);
  EXPECT_GE(worst, 4.5);
}

TEST(AssetsTest, InterfaceSheetsHaveEveryDrawnCell) {
  std::vector<std::string> names;
  names.reserve(400);
  std::vector<Cell> other = {
      {"life icon", {160, 0, 16, 16}, Look::Drawn},
      {"enemy marker", {112, 0, 46, 16}, Look::Drawn},
      {"spell-name underline", {0, 64, 272, 6}, Look::Drawn},
      {"cut-in band", {416, 0, 96, 448}, Look::Drawn},
      {"burst", {0, 352, 32, 32}, Look::Drawn},
      {"spell circle", {224, 96, 192, 192}, Look::Drawn},
  };
  for (int k = 0; k < 78; ++k) {
    names.push_back(Name("glyph ", k));
    const bool drawn = k < 10 || k == 57 || k == 67 || k == 70;  // digits and "fps"
    other.push_back({names.back().c_str(),
                     {(k % 26) * 16, (k / 26 + 1) * 16, 16, 16},
                     drawn ? Look::Drawn : Look::Cut});
  }
  for (int k = 0; k < 16; ++k) {
    names.push_back(Name("boss name strip ", k));
    other.push_back(
        {names.back().c_str(), {96, 80 + 16 * k, 144, 16}, k == 0 ? Look::Drawn : Look::Cut});
  }
  CheckCells("other.tga", 512, 448, other);

  std::vector<Cell> spells;
  for (int k = 0; k < 256; ++k) {
    names.push_back(Name("spell name ", k));
    spells.push_back({names.back().c_str(),
                      {(k % 4) * 256, (k / 4) * 16, 256, 16},
                      k < 5 ? Look::Drawn : Look::Cut});
  }
  CheckCells("spell.tga", 1024, 1024, spells);
}

TEST(AssetsTest, SpellCircleIsClearInTheMiddle) {
  const Picture other = LoadPicture("other.tga");
  ASSERT_GE(other.width, 416);
  // The ring is drawn round the player and behind the boss; its middle must hide neither.
  EXPECT_EQ(CountAlphaAbove0(other, {224 + 96 - 30, 96 + 96 - 30, 60, 60}), 0);
}

TEST(AssetsTest, ScenePicturesCoverWhatTheyAreDrawnOver) {
  CheckCells("title.tga", 640, 480, {{"title picture", {0, 0, 640, 480}, Look::Opaque}});
  CheckCells("back1.tga", 384, 448, {{"field background", {0, 0, 384, 448}, Look::Opaque}});
  CheckCells("loading.tga", 896, 480,
             {{"loading background", {0, 0, 640, 480}, Look::Opaque},
              {"logo", {640, 0, 256, 192}, Look::Drawn},
              {"now loading", {640, 192, 256, 64}, Look::Drawn}});
}

TEST(AssetsTest, FrameLeavesTheFieldClearAndCoversTheRest) {
  const Picture frame = LoadPicture("background_frame.tga");
  ASSERT_GE(frame.width, 640);
  ASSERT_GE(frame.height, 480);
  const Rect field{128, 16, 384, 448};
  EXPECT_EQ(CountAlphaAbove0(frame, field), 0);
  // Everything outside the field is redrawn by the frame alone every frame.
  for (Rect r :
       {Rect{0, 0, 640, 16}, Rect{0, 464, 640, 16}, Rect{0, 16, 128, 448}, Rect{512, 16, 128, 448}})
    EXPECT_EQ(CountAlphaBelow255(frame, r), 0) << r.x << "," << r.y;
}

namespace {
struct Sound {
  int channels = 0, sampleRate = 0, bits = 0;
  std::vector<int16_t> samples;
  double Seconds() const {
    return channels == 0 ? 0 : static_cast<double>(samples.size()) / channels / sampleRate;
  }
  int Peak() const {
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
  }
};

uint32_t Little(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<size_t>(i)];
  return v;
}

Sound LoadSound(const std::string& path) {
  const std::vector<uint8_t> b = ReadAsset(path);
  Sound sound;
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
    ADD_FAILURE() << path << " is missing or not a WAV file";
    return sound;
  }
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string id(b.begin() + static_cast<ptrdiff_t>(at),
                         b.begin() + static_cast<ptrdiff_t>(at) + 4);
    const size_t size = Little(b, at + 4, 4);
    const size_t body = at + 8;
    if (id == "fmt " && size >= 16) {
      EXPECT_EQ(Little(b, body, 2), 1u) << path << " is not PCM";
      sound.channels = static_cast<int>(Little(b, body + 2, 2));
      sound.sampleRate = static_cast<int>(Little(b, body + 4, 4));
      sound.bits = static_cast<int>(Little(b, body + 14, 2));
    } else if (id == "data") {
      const size_t count = std::min(size, b.size() - body) / 2;
      sound.samples.resize(count);
      for (size_t i = 0; i < count; ++i)
        sound.samples[i] = static_cast<int16_t>(Little(b, body + 2 * i, 2));
    }
    at = body + size + (size & 1);
  }
  return sound;
}

void CheckAudible(const Sound& sound) {
  EXPECT_EQ(sound.sampleRate, 44100);
  EXPECT_EQ(sound.bits, 16);
  ASSERT_FALSE(sound.samples.empty());
  EXPECT_GE(sound.Peak(), 3000) << "too quiet to hear";
  EXPECT_LE(sound.Peak(), 32000) << "at or near full scale, so it may clip";
}
}  // namespace

TEST(AssetsTest, EveryEffectDecodesIsAudibleAndFitsItsUse) {
  // The longest each effect may ring, from the manifest: the shot plays every fourth frame, the
  // graze and the item chime may repeat every other frame, the clock ticks once a second.
  const struct {
    const char* name;
    double maxSeconds;
  } effects[] = {
#define KELVARO_EFFECT(name, file, slot, spacing, ring) {file, ring},
#include "audio/effect_manifest.h"
  };
  for (const auto& effect : effects) {
    SCOPED_TRACE(effect.name);
    const Sound sound = LoadSound(std::string("zelvor\\") + effect.name + ".wav");
    CheckAudible(sound);
    EXPECT_LE(sound.Seconds(), effect.maxSeconds);
  }
}

// The synthesiser's waves are band-limited: a square or triangle sampled as drawn folds its
// upper harmonics back into the band as mirror images, which also fill its very top. Every
// effect keeps the band above 20 kHz empty.
TEST(AssetsTest, EffectsFoldNothingBackFromAboveNyquist) {
  constexpr size_t kFrame = 2048;
  const char* const effects[] = {
#define KELVARO_EFFECT(name, file, slot, spacing, ring) file,
#include "audio/effect_manifest.h"
  };
  for (const char* name : effects) {
    SCOPED_TRACE(name);
    const Sound sound = LoadSound(std::string("zelvor\\") + name + ".wav");
    ASSERT_EQ(sound.channels, 1);
    double total = 0, top = 0;
    for (size_t start = 0; start < sound.samples.size(); start += kFrame / 2) {
      std::vector<double> frame(kFrame, 0.0);
      for (size_t i = 0; i < kFrame && start + i < sound.samples.size(); ++i)
        frame[i] = sound.samples[start + i] / 32768.0;
      const std::vector<double> power = PowerSpectrum(frame, kFrame);
      for (size_t bin = 1; bin < power.size(); ++bin) {
        total += power[bin];
        if (static_cast<double>(bin) * sound.sampleRate / kFrame >= 20000) top += power[bin];
      }
    }
    std::printf("%-10s above 20 kHz: %6.1f dB\n", name, Decibels(top / total));
    EXPECT_LT(Decibels(top / total), -70);
  }
}

TEST(AssetsTest, MusicLoopsAreLongAudibleAndSeamless) {
  const struct {
    const char* file;
    double minSeconds;
  } tracks[] = {{"title.wav", 60}, {"bgm.wav", 90}};
  for (const auto& track : tracks) {
    SCOPED_TRACE(track.file);
    const Sound sound = LoadSound(track.file);
    CheckAudible(sound);
    ASSERT_EQ(sound.channels, 2);
    EXPECT_GE(sound.Seconds(), track.minSeconds);
    // Looping jumps from the last frame to the first: that step must be no bigger than the
    // steps the music itself takes, or it clicks.
    for (int channel = 0; channel < 2; ++channel) {
      const size_t frames = sound.samples.size() / 2;
      std::vector<int> steps(frames - 1);
      for (size_t i = 1; i < frames; ++i)
        steps[i - 1] =
            std::abs(sound.samples[2 * i + channel] - sound.samples[2 * (i - 1) + channel]);
      const auto usual = steps.begin() + static_cast<ptrdiff_t>(steps.size() * 999 / 1000);
      std::nth_element(steps.begin(), usual, steps.end());
      const int usualLargeStep = *usual;
      const int wrapStep = std::abs(sound.samples[static_cast<size_t>(channel)] -
                                    sound.samples[2 * (frames - 1) + channel]);
      EXPECT_LE(wrapStep, usualLargeStep) << "channel " << channel;
    }
  }
}
