// Draws into the real canvas and reads it back through a saved bitmap.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "core/texts.h"
#include "menus/options.h"
#include "platform/platform.h"
#include "profile/key_names.h"
#include "tests/window/sdl_fixture.h"

namespace {
constexpr uint32_t kRed = 0xffff0000u, kBlue = 0xff0000ffu, kWhite = 0xffffffffu;
constexpr uint32_t kClearMagenta = 0x00ff00ffu;  // magenta colour, fully transparent
const Rgb kRgbRed{255, 0, 0}, kRgbBlue{0, 0, 255};

class CanvasTest : public SdlFixture {
 protected:
  void SetUp() override {
    SdlFixture::SetUp();
    if (HasFatalFailure()) return;
    // 16 x 8: red left half, blue right half.
    std::vector<uint32_t> halves(16 * 8);
    for (int i = 0; i < 16 * 8; ++i) halves[static_cast<size_t>(i)] = i % 16 < 8 ? kRed : kBlue;
    WriteFile(HostPath("halves.tga"), MakeTga(16, 8, halves, false));
    // 8 x 8, run-length coded: white left half, transparent magenta right half.
    std::vector<uint32_t> holes(8 * 8);
    for (int i = 0; i < 8 * 8; ++i)
      holes[static_cast<size_t>(i)] = i % 8 < 4 ? kWhite : kClearMagenta;
    WriteFile(HostPath("holes.tga"), MakeTga(8, 8, holes, true));
    halves_ = LoadImageFile(GamePath("halves.tga").c_str());
    holes_ = LoadImageFile(GamePath("holes.tga").c_str());
    ASSERT_NE(halves_, -1);
    ASSERT_NE(holes_, -1);
    SetSmoothScaling(0);
  }
  ImageHandle halves_ = -1, holes_ = -1;
};

struct BoxCase {
  const char* name;
  Rgb background, colour;
  int mode, value;
  Rgb expected;
};
void PrintTo(const BoxCase& box, std::ostream* out) { *out << box.name; }

class FillBoxTest : public CanvasTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(FillBoxTest, BlendsAndLeavesTheEndCornerOut) {
  const BoxCase& box = GetParam();
  Background(box.background);
  SetBlend(box.mode, box.value);
  FillBox(100, 100, 140, 120, PackColor(box.colour.r, box.colour.g, box.colour.b), 1);
  SetBlend(kBlendNone, 255);
  Capture();
  EXPECT_TRUE(Near(Pixel(100, 100), box.expected));
  EXPECT_TRUE(Near(Pixel(139, 119), box.expected));
  EXPECT_TRUE(Near(Pixel(140, 119), box.background));
  EXPECT_TRUE(Near(Pixel(139, 120), box.background));
  EXPECT_TRUE(Near(Pixel(99, 100), box.background));
}

INSTANTIATE_TEST_SUITE_P(
    Blends, FillBoxTest,
    ::testing::Values(
        BoxCase{"Opaque", {10, 20, 30}, {200, 100, 50}, kBlendNone, 255, {200, 100, 50}},
        BoxCase{"Alpha127", {0, 0, 200}, {255, 0, 0}, kBlendAlpha, 127, {127, 0, 100}},
        BoxCase{"AddFull", {100, 50, 0}, {100, 100, 100}, kBlendAdd, 255, {200, 150, 100}},
        BoxCase{"AddHalf", {100, 0, 0}, {100, 100, 100}, kBlendAdd, 128, {150, 50, 50}},
        BoxCase{"AddSaturates", {200, 200, 200}, {100, 100, 100}, kBlendAdd, 255, {255, 255, 255}}),
    [](const ::testing::TestParamInfo<BoxCase>& testInfo) { return testInfo.param.name; });

struct ImageCase {
  const char* name;
  int transparent, mode, value;
  Rgb atOpaquePixel, atClearPixel;
};
void PrintTo(const ImageCase& image, std::ostream* out) { *out << image.name; }

class TransparencyTest : public CanvasTest, public ::testing::WithParamInterface<ImageCase> {};

// Over green: the transparent flag decides whether the image's alpha counts; the blend mode
// then mixes the result in.
TEST_P(TransparencyTest, FlagAndBlendMode) {
  const ImageCase& image = GetParam();
  Background({0, 200, 0});
  SetBlend(image.mode, image.value);
  DrawImage(50, 50, holes_, image.transparent);
  SetBlend(kBlendNone, 255);
  Capture();
  EXPECT_TRUE(Near(Pixel(51, 51), image.atOpaquePixel));
  EXPECT_TRUE(Near(Pixel(56, 51), image.atClearPixel));
  EXPECT_TRUE(Near(Pixel(58, 51), {0, 200, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Images, TransparencyTest,
    ::testing::Values(
        ImageCase{"Transparent", 1, kBlendNone, 255, {255, 255, 255}, {0, 200, 0}},
        ImageCase{"Opaque", 0, kBlendNone, 255, {255, 255, 255}, {255, 0, 255}},
        ImageCase{"TransparentAlpha127", 1, kBlendAlpha, 127, {127, 227, 127}, {0, 200, 0}},
        ImageCase{"OpaqueAlpha127", 0, kBlendAlpha, 127, {127, 227, 127}, {127, 100, 127}},
        ImageCase{"TransparentAdd", 1, kBlendAdd, 255, {255, 255, 255}, {0, 200, 0}}),
    [](const ::testing::TestParamInfo<ImageCase>& testInfo) { return testInfo.param.name; });

// Positive angles turn clockwise on screen: the right (blue) half of the image goes down.
TEST_F(CanvasTest, RotatedImageTurnsClockwiseAroundItsCentre) {
  Background({0, 0, 0});
  DrawImageRotated(320, 240, 2.0, std::numbers::pi / 2, halves_, 1, 0);
  DrawImageRotated(100, 400, 1.0, 0.0, halves_, 1, 1);
  Capture();
  EXPECT_TRUE(Near(Pixel(320, 228), kRgbRed));
  EXPECT_TRUE(Near(Pixel(320, 252), kRgbBlue));
  EXPECT_TRUE(Near(Pixel(306, 240), {0, 0, 0}));  // 16 wide once turned: 312 to 327
  EXPECT_TRUE(Near(Pixel(334, 240), {0, 0, 0}));
  EXPECT_TRUE(Near(Pixel(320, 225), kRgbRed));  // 32 tall: 224 to 255
  EXPECT_TRUE(Near(Pixel(320, 259), {0, 0, 0}));
  // Mirrored: blue left, red right, still centred.
  EXPECT_TRUE(Near(Pixel(94, 400), kRgbBlue));
  EXPECT_TRUE(Near(Pixel(105, 400), kRgbRed));
  EXPECT_TRUE(Near(Pixel(91, 400), {0, 0, 0}));
}

TEST_F(CanvasTest, RectDrawsThePartAskedForWhereAskedFor) {
  Background({0, 0, 0});
  DrawImageRect(100, 300, 8, 0, 8, 8, halves_, 1, 0);
  DrawImageRect(200, 300, 4, 0, 8, 8, halves_, 1, 1);
  Capture();
  EXPECT_TRUE(Near(Pixel(100, 300), kRgbBlue));
  EXPECT_TRUE(Near(Pixel(107, 307), kRgbBlue));
  EXPECT_TRUE(Near(Pixel(108, 303), {0, 0, 0}));
  EXPECT_TRUE(Near(Pixel(103, 308), {0, 0, 0}));
  // Columns 4..11 mirrored: the blue 8..11 come first.
  EXPECT_TRUE(Near(Pixel(201, 303), kRgbBlue));
  EXPECT_TRUE(Near(Pixel(206, 303), kRgbRed));
}

struct QuadCase {
  const char* name;
  int corners[8];  // clockwise from the image's top-left
  int redX, redY, blueX, blueY;
};
void PrintTo(const QuadCase& quad, std::ostream* out) { *out << quad.name; }

class QuadTest : public CanvasTest, public ::testing::WithParamInterface<QuadCase> {};

TEST_P(QuadTest, StretchesTheImageOntoTheCorners) {
  const QuadCase& quad = GetParam();
  const int* c = quad.corners;
  Background({0, 0, 0});
  DrawImageQuad(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], halves_, 1);
  Capture();
  EXPECT_TRUE(Near(Pixel(quad.redX, quad.redY), kRgbRed));
  EXPECT_TRUE(Near(Pixel(quad.blueX, quad.blueY), kRgbBlue));
  EXPECT_TRUE(Near(Pixel(266, 216), {0, 0, 0}));
  EXPECT_TRUE(Near(Pixel(232, 234), {0, 0, 0}));

  // The blend's opacity counts once, not once for the texture and again for the corners.
  Background({0, 0, 0});
  SetBlend(kBlendAlpha, 127);
  DrawImageQuad(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], halves_, 1);
  SetBlend(kBlendNone, 255);
  Capture();
  EXPECT_TRUE(Near(Pixel(quad.redX, quad.redY), {127, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Quads, QuadTest,
    ::testing::Values(
        QuadCase{"Upright", {200, 200, 264, 200, 264, 232, 200, 232}, 210, 216, 250, 216},
        // The image's top-left on the box's top-right: its left half lands on top.
        QuadCase{"TurnedQuarter", {264, 200, 264, 232, 200, 232, 200, 200}, 232, 205, 232, 226}),
    [](const ::testing::TestParamInfo<QuadCase>& testInfo) { return testInfo.param.name; });

// Nothing clears the canvas: a frame presented again and again still holds what was drawn.
TEST_F(CanvasTest, CanvasPersistsAcrossPresents) {
  Background({0, 0, 0});
  FillBox(10, 10, 20, 20, PackColor(0, 255, 0), 1);
  for (int i = 0; i < 3; ++i) PresentFrame();
  Capture();
  EXPECT_TRUE(Near(Pixel(15, 15), {0, 255, 0}));
  EXPECT_TRUE(Near(Pixel(25, 15), {0, 0, 0}));
}

TEST_F(CanvasTest, SavesTheAskedRectangleAndFailsWithoutAFolder) {
  Background({0, 0, 0});
  FillBox(10, 20, 11, 21, PackColor(255, 255, 0), 1);
  PresentFrame();
  ASSERT_EQ(SaveScreenBitmap(10, 20, 110, 70, GamePath("part.bmp").c_str()), 0);
  SDL_Surface* part = SDL_LoadBMP(HostPath("part.bmp").c_str());
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->w, 100);
  EXPECT_EQ(part->h, 50);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(*static_cast<const Uint32*>(part->pixels) & 0xffffff, part->format, &r, &g, &b);
  SDL_FreeSurface(part);
  EXPECT_TRUE(Near({r, g, b}, {255, 255, 0}));
  EXPECT_EQ(SaveScreenBitmap(0, 0, 640, 480, GamePath("missing\\shot.bmp").c_str()), -1);
}

// A cut keeps its sheet's pixels alive after the sheet's own handle is released.
TEST_F(CanvasTest, CutImageOutlivesItsSource) {
  ImageHandle blue = CutSubImage(8, 0, 8, 8, halves_);
  ASSERT_NE(blue, -1);
  ReleaseImage(halves_);
  int width = 0, height = 0;
  EXPECT_EQ(GetImageSize(halves_, &width, &height), -1);
  ASSERT_EQ(GetImageSize(blue, &width, &height), 0);
  EXPECT_EQ(width, 8);
  EXPECT_EQ(height, 8);
  Background({0, 0, 0});
  DrawImage(400, 100, blue, 1);
  DrawImage(0, 0, halves_, 1);  // released: ignored
  DrawImage(0, 0, -1, 1);
  Capture();
  EXPECT_TRUE(Near(Pixel(400, 100), kRgbBlue));
  EXPECT_TRUE(Near(Pixel(407, 107), kRgbBlue));
  EXPECT_TRUE(Near(Pixel(2, 2), {0, 0, 0}));
  EXPECT_EQ(LoadImageFile(GamePath("no_such.tga").c_str()), -1);
}

// "タイトルに戻る" after Latin letters: the Latin face lacks the Japanese, the fallback draws it,
// and the measured width is where the drawing ends.
TEST_F(CanvasTest, TextInkEndsAtTheMeasuredWidth) {
  const char text[] = "Back \x83\x5e\x83\x43\x83\x67\x83\x8b\x82\xc9\x96\xdf\x82\xe9";
  FontHandle font = CreateFontToHandle("Georgia", 24, 8, kFontTypeAntialiasedEdge);
  ASSERT_NE(font, -1);
  int width = MeasureTextWithFont(text, static_cast<int>(sizeof text - 1), font);
  EXPECT_EQ(MeasureTextWithFont(text, 4, font), MeasureTextWithFont("Back", 4, font));
  EXPECT_GT(width, MeasureTextWithFont("Back ", 5, font) + 7 * 12);

  const Rgb background{0, 0, 128};
  Background(background);
  DrawTextWithFont(20, 200, text, PackColor(255, 255, 255), font, PackColor(0, 0, 0));
  Capture();
  int left = 640, right = -1;
  for (int y = 180; y < 250; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (Near(Pixel(x, y), background, 0)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  EXPECT_GE(left, 20 - 1);
  EXPECT_LE(right, 20 + width + 1);
  EXPECT_GE(right, 20 + width - 6);

  // A face without the glyphs would draw the same empty box for every character.
  Background(background);
  DrawTextWithFont(20, 300, "\x83\x67", PackColor(255, 255, 255), font, PackColor(0, 0, 0));
  DrawTextWithFont(120, 300, "\x83\x8b", PackColor(255, 255, 255), font, PackColor(0, 0, 0));
  Capture();
  int inkTo = 0, inkRu = 0, different = 0;
  for (int y = 295; y < 335; ++y) {
    for (int x = 15; x < 55; ++x) {
      bool to = !Near(Pixel(x, y), background, 0), ru = !Near(Pixel(x + 100, y), background, 0);
      inkTo += to ? 1 : 0;
      inkRu += ru ? 1 : 0;
      different += to != ru ? 1 : 0;
    }
  }
  EXPECT_GT(inkTo, 20);
  EXPECT_GT(inkRu, 20);
  EXPECT_GT(different, 40);
}
}  // namespace

// A face after the slash draws the Japanese characters: "Georgia/IPAexGothic" draws 左作 as the
// Gothic alone does, not as the menus' Mincho, and its Latin letters as Georgia's.
TEST_F(CanvasTest, TheFaceAfterTheSlashDrawsTheJapanese) {
  auto drawn = [&](const char* face, const char* text) {
    FontHandle font = CreateFontToHandle(face, 18, 4, kFontTypeAntialiasedEdge);
    EXPECT_NE(font, -1) << face;
    Background(Rgb{0, 0, 0});
    DrawTextWithFont(20, 200, text, PackColor(255, 255, 255), font, PackColor(10, 15, 41));
    Capture();
    std::vector<uint32_t> rows(captured_.begin() + 190 * 640, captured_.begin() + 240 * 640);
    EXPECT_TRUE(
        std::any_of(rows.begin(), rows.end(), [](uint32_t p) { return (p & 0xffffff) != 0; }))
        << face << " drew nothing";
    return rows;
  };
  const char kanji[] = "\x8d\xb6\x8d\xec";  // 左作
  EXPECT_EQ(drawn("Georgia/IPAexGothic", kanji), drawn("IPAexGothic", kanji));
  EXPECT_NE(drawn("Georgia/IPAexGothic", kanji), drawn("Georgia/IPAexMincho", kanji));
  EXPECT_EQ(drawn("Georgia/IPAexGothic", "Spell 1"), drawn("Georgia", "Spell 1"));
}

// The options screen's layout is checked headless with boxes for its texts
// (tests/options_layout_test.cpp): each byte 110 % of the font's size wide, 5/4 of the size
// tall, a pixel of edge round them. Every line of the texts table, every key and pad name and
// the digits, the parts the screen's lines are made of, in the screen's faces at its sizes,
// measure and draw their ink inside those boxes.
TEST_F(CanvasTest, TheOptionsTextsStayInsideTheBoxesTheirLayoutAssumes) {
  std::vector<std::string> texts = {"0123456789 / ...", "Pad "};
  for (int id = 0; id < kTextCount; ++id) {
    for (Language language : {Language::EnglishEverywhere, Language::Japanese}) {
      texts.emplace_back(GameText(language, static_cast<TextId>(id)));
    }
  }
  for (int code = 1; code < 256; ++code) {
    if (KeyName(code) != nullptr) texts.emplace_back(KeyName(code));
  }
  for (int bit = 0; bit < kPadBits; ++bit) texts.emplace_back(PadBitName(1 << bit));
  for (int size :
       {OptionsScreen::kSmallSize, OptionsScreen::kLineSize, OptionsScreen::kHeadingSize}) {
    FontHandle font = CreateFontToHandle("Georgia/IPAexGothic", size, 4, kFontTypeAntialiasedEdge);
    ASSERT_NE(font, -1);
    constexpr int kRowsAPicture = 8, kRowStep = 56, kX = 8;
    for (size_t first = 0; first < texts.size(); first += kRowsAPicture) {
      Background(Rgb{0, 0, 0});
      size_t last = std::min(texts.size(), first + kRowsAPicture);
      for (size_t i = first; i < last; ++i) {
        int y = 12 + static_cast<int>(i - first) * kRowStep;
        DrawTextWithFont(kX, y, texts[i].c_str(), PackColor(255, 255, 255), font,
                         PackColor(10, 15, 41));
      }
      Capture();
      for (size_t i = first; i < last; ++i) {
        const std::string& text = texts[i];
        int y = 12 + static_cast<int>(i - first) * kRowStep;
        int bytes = static_cast<int>(text.size());
        int measured = MeasureTextWithFont(text.c_str(), bytes, font);
        EXPECT_LE(measured, bytes * size * 110 / 100) << "\"" << text << "\" at " << size;
        // The canvas read back as it is: anything but the black background is ink.
        int top = 640, bottom = -1, right = -1;
        for (int row = y - 12; row < y + kRowStep - 12; ++row) {
          const uint32_t* pixels = captured_.data() + static_cast<size_t>(row) * 640;
          for (int x = 0; x < 640; ++x) {
            if ((pixels[x] & 0xffffff) == 0) continue;
            top = std::min(top, row);
            bottom = std::max(bottom, row);
            right = std::max(right, x);
          }
        }
        if (bottom < 0) continue;  // a line of spaces
        EXPECT_GE(top, y - 1) << "\"" << text << "\" at " << size;
        EXPECT_LE(bottom, y + size * 5 / 4 + 1) << "\"" << text << "\" at " << size;
        EXPECT_LE(right, kX + bytes * size * 110 / 100) << "\"" << text << "\" at " << size;
      }
    }
  }
}

// The screen's centred lines, with the default keys' names, come out whole in both languages:
// none is wider than the room the screen gives them, where it would be cut short.
TEST_F(CanvasTest, TheOptionsCentredLinesFitWhole) {
  FontHandle small = CreateFontToHandle("Georgia/IPAexGothic", OptionsScreen::kSmallSize, 4,
                                        kFontTypeAntialiasedEdge);
  FontHandle line = CreateFontToHandle("Georgia/IPAexGothic", OptionsScreen::kLineSize, 4,
                                       kFontTypeAntialiasedEdge);
  ASSERT_NE(small, -1);
  ASSERT_NE(line, -1);
  for (Language language : {Language::English, Language::Japanese}) {
    auto text = [&](TextId id) { return GameText(language, id); };
    char lines[6][320];
    std::snprintf(lines[0], sizeof lines[0], text(TextResetQuestion), "Shift", "Esc");
    std::snprintf(lines[1], sizeof lines[1], "%s", text(TextPressAgainRemoves));
    std::snprintf(lines[2], sizeof lines[2], text(TextAlreadyUsed), "Pad Button10",
                  text(TextActionScreenshot));
    std::snprintf(lines[3], sizeof lines[3], text(TextTooManyKeys), text(TextActionScreenshot));
    std::snprintf(lines[4], sizeof lines[4], "%s", text(TextNotWhileRecorded));
    char parts[4][64];
    std::snprintf(parts[0], sizeof parts[0], text(TextFootChoose), "Up/Down");
    std::snprintf(parts[1], sizeof parts[1], text(TextFootChange), "Left/Right");
    std::snprintf(parts[2], sizeof parts[2], text(TextFootConfirm), "Shift");
    std::snprintf(parts[3], sizeof parts[3], text(TextFootBack), "Esc");
    std::snprintf(lines[5], sizeof lines[5], "%s  %s  %s  %s", parts[0], parts[1], parts[2],
                  parts[3]);
    for (const char* shown : lines) {
      EXPECT_LE(MeasureTextWithFont(shown, static_cast<int>(std::strlen(shown)), small),
                OptionsScreen::kCentredRoom)
          << shown;
    }
    char prompt[256];
    std::snprintf(prompt, sizeof prompt, text(TextPressKey), text(TextActionFocus), 5);
    EXPECT_LE(MeasureTextWithFont(prompt, static_cast<int>(std::strlen(prompt)), line),
              OptionsScreen::kCentredRoom)
        << prompt;
  }
}
