// The pictures of the interface: item.tga, other.tga (HUD glyphs, icons, cut-in band, burst,
// spell circle), spell.tga (spell names) and background_frame.tga (the frame round the field).
#include <cmath>
#include <string>

#include "tools/assetgen/canvas.h"
#include "tools/assetgen/random.h"
#include "tools/assetgen/sheets.h"
#include "tools/assetgen/text.h"

const char* const kBossName = "Veyla Omrisel";
const char* const kSpellNames[5] = {
    "Tide Sign \u201CLanterns Under Black Water\u201D",
    "Glass Sign \u201CMoonlight in Shards\u201D",
    "Bell Sign \u201CNine Drowned Chimes\u201D",
    "Mirror Sign \u201CKelvaro Reflected\u201D",
    "Last Tide \u201CThe Sea That Remembers\u201D",
};

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr Rgb kNavy{0.04, 0.06, 0.16};
constexpr Rgb kSilver{0.86, 0.90, 1.00};
constexpr Rgb kTeal{0.35, 0.90, 0.95};
constexpr Rgb kRose{1.00, 0.35, 0.50};

void Circle(cairo_t* cr, double x, double y, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
}

void StarPath(cairo_t* cr, double cx, double cy, int points, double outer, double inner,
              double turn = 0) {
  cairo_new_path(cr);
  for (int i = 0; i < points * 2; ++i) {
    const double r = i % 2 == 0 ? outer : inner;
    const double a = -kPi / 2 + turn + i * kPi / points;
    cairo_line_to(cr, cx + std::cos(a) * r, cy + std::sin(a) * r);
  }
  cairo_close_path(cr);
}

// Shrinks the font until the text fits `width` and, outline included, `height`; returns the
// font chosen.
std::string FittingFont(cairo_t* cr, const char* text, const char* family, int largest,
                        double width, double height = 1e9, double outlineWidth = 0) {
  for (int size = largest; size > 6; --size) {
    TextStyle probe;
    const std::string font = std::string(family) + " " + std::to_string(size) + "px";
    probe.font = font.c_str();
    const TextSize ink = MeasureText(cr, text, probe);
    if (ink.width <= width && ink.height + 2 * outlineWidth <= height) return font;
  }
  return std::string(family) + " 6px";
}

// The y that puts the middle of the text's ink, outline included, `top` pixels down.
double InkMiddleBelow(cairo_t* cr, const char* text, const TextStyle& style, double top) {
  return top + MeasureText(cr, text, style).height / 2 + style.outlineWidth;
}

void LifeIcon(cairo_t* cr) {
  // A rose star: one per life on the panel, one per spell left under the boss's name. Its top
  // two rows stay clear: the icons under the name are drawn 12 rows below the name's strip.
  StarPath(cr, 8, 9.4, 5, 6.4, 2.9);
  SetColour(cr, {0.30, 0.02, 0.10});
  cairo_set_line_width(cr, 1.4);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, 1, 0, 15);
  AddStop(fill, 0, {1.0, 0.75, 0.82});
  AddStop(fill, 1, kRose);
  cairo_set_source(cr, fill);
  cairo_fill(cr);
  cairo_pattern_destroy(fill);
}

void EnemyMarker(cairo_t* cr) {
  // 46 x 16 tag under the field that follows the boss. It is drawn on the canvas's bottom 16
  // rows, so it keeps a clear row above and below.
  cairo_new_path(cr);
  cairo_move_to(cr, 4, 2);
  cairo_line_to(cr, 42, 2);
  cairo_line_to(cr, 45, 8);
  cairo_line_to(cr, 42, 14);
  cairo_line_to(cr, 4, 14);
  cairo_line_to(cr, 1, 8);
  cairo_close_path(cr);
  SetColour(cr, {0.45, 0.02, 0.10}, 0.9);
  cairo_fill_preserve(cr);
  SetColour(cr, {1.0, 0.55, 0.6});
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  TextStyle style;
  style.font = "DejaVu Sans Bold 9px";
  style.align = Align::Centre;
  style.letterSpacing = 0.8;
  DrawText(cr, "ENEMY", 23, 8, style);
}

void SpellUnderline(cairo_t* cr) {
  // 272 x 6, faint at the left and bright under the right-aligned spell name.
  cairo_pattern_t* line = cairo_pattern_create_linear(0, 0, 272, 0);
  AddStop(line, 0.0, kTeal, 0.0);
  AddStop(line, 0.5, kTeal, 0.8);
  AddStop(line, 1.0, {1, 1, 1}, 1.0);
  cairo_set_source(cr, line);
  cairo_rectangle(cr, 0, 2, 272, 2);
  cairo_fill(cr);
  cairo_pattern_destroy(line);
  cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 272, 0);
  AddStop(shade, 0.0, kNavy, 0.0);
  AddStop(shade, 1.0, kNavy, 0.7);
  cairo_set_source(cr, shade);
  cairo_rectangle(cr, 0, 4, 272, 2);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);
}

void BossNameStrip(cairo_t* cr) {
  // The attack icons are drawn 12 rows below the strip and their ink starts two rows down, so
  // the name keeps to the strip's top 14 rows.
  TextStyle style;
  style.fill = kSilver;
  style.outline = kNavy;
  style.outlineWidth = 1.2;
  const std::string font =
      FittingFont(cr, kBossName, "DejaVu Serif Bold Italic", 12, 140, 13.8, style.outlineWidth);
  style.font = font.c_str();
  DrawText(cr, kBossName, 2, InkMiddleBelow(cr, kBossName, style, 0.1), style);
}

void CutInBand(cairo_t* cr) {
  // 96 x 448, scrolled with wrap-around, so everything repeats with a period of 448.
  cairo_pattern_t* band = cairo_pattern_create_linear(0, 0, 96, 0);
  AddStop(band, 0.0, {0.20, 0.10, 0.45}, 0.0);
  AddStop(band, 0.15, {0.20, 0.10, 0.45}, 0.55);
  AddStop(band, 0.5, {0.10, 0.25, 0.50}, 0.65);
  AddStop(band, 0.85, {0.20, 0.10, 0.45}, 0.55);
  AddStop(band, 1.0, {0.20, 0.10, 0.45}, 0.0);
  cairo_set_source(cr, band);
  cairo_paint(cr);
  cairo_pattern_destroy(band);
  SetColour(cr, kTeal, 0.9);
  cairo_rectangle(cr, 14, 0, 1.5, 448);
  cairo_rectangle(cr, 80.5, 0, 1.5, 448);
  cairo_fill(cr);
  // Lettering running along the band, two copies per period.
  TextStyle style;
  style.font = "DejaVu Serif Bold Italic 20px";
  style.fill = {1, 1, 1};
  style.fillAlpha = 0.85;
  style.outline = {0.1, 0.05, 0.3};
  style.outlineWidth = 1.2;
  style.align = Align::Centre;
  for (int copy = 0; copy < 2; ++copy) {
    cairo_save(cr);
    cairo_translate(cr, 48, 112 + copy * 224);
    cairo_rotate(cr, kPi / 2);
    DrawText(cr, "SPELL \u2726 VEYLA", 0, 0, style);
    cairo_restore(cr);
  }
  // Small diamonds along the edges.
  for (int i = 0; i < 448; i += 32) {
    for (double x : {7.0, 89.0}) {
      cairo_new_path(cr);
      cairo_move_to(cr, x, i + 10);
      cairo_line_to(cr, x + 3, i + 16);
      cairo_line_to(cr, x, i + 22);
      cairo_line_to(cr, x - 3, i + 16);
      cairo_close_path(cr);
      SetColour(cr, kSilver, 0.8);
      cairo_fill(cr);
    }
  }
}

void Burst(cairo_t* cr) {
  // 32 x 32 flash; the game scales it up to ten times, so it is soft to the edge.
  cairo_pattern_t* glow = cairo_pattern_create_radial(16, 16, 0, 16, 16, 16);
  AddStop(glow, 0.0, {1, 1, 1}, 1.0);
  AddStop(glow, 0.3, {0.85, 0.97, 1.0}, 0.9);
  AddStop(glow, 0.7, kTeal, 0.35);
  AddStop(glow, 1.0, kTeal, 0.0);
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  cairo_pattern_destroy(glow);
}

void SpellCircle(cairo_t* cr) {
  // 192 x 192: the barrier round the player and the circle behind the casting boss. Clear
  // inside radius 46 so neither hides what it surrounds.
  const double c = 96;
  cairo_set_line_width(cr, 2.0);
  SetColour(cr, kTeal, 0.95);
  Circle(cr, c, c, 93);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 1.2);
  SetColour(cr, {0.75, 0.55, 1.0}, 0.95);
  Circle(cr, c, c, 78);
  cairo_stroke(cr);
  SetColour(cr, kTeal, 0.9);
  Circle(cr, c, c, 48);
  cairo_stroke(cr);
  // Lettering between the outer rings.
  TextStyle style;
  style.font = "DejaVu Sans Bold 9px";
  style.fill = kSilver;
  style.align = Align::Centre;
  const std::u32string letters =
      U"KELVARO \u2726 OMRISEL \u2726 VEYLA \u2726 KELVARO \u2726 OMRISEL \u2726 VEYLA \u2726 ";
  const size_t count = letters.size();
  for (size_t i = 0; i < count; ++i) {
    char utf8[5] = {};
    const char32_t ch = letters[i];
    if (ch < 0x80) {
      utf8[0] = static_cast<char>(ch);
    } else {
      utf8[0] = static_cast<char>(0xE0 | (ch >> 12));
      utf8[1] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
      utf8[2] = static_cast<char>(0x80 | (ch & 0x3F));
    }
    if (ch == U' ') continue;
    const double a = 2 * kPi * static_cast<double>(i) / static_cast<double>(count);
    cairo_save(cr);
    cairo_translate(cr, c + std::sin(a) * 85.5, c - std::cos(a) * 85.5);
    cairo_rotate(cr, a);
    DrawText(cr, utf8, 0, 0, style);
    cairo_restore(cr);
  }
  // A seven-pointed star between the inner rings.
  StarPath(cr, c, c, 7, 77, 49);
  SetColour(cr, {0.75, 0.55, 1.0}, 0.85);
  cairo_set_line_width(cr, 1.4);
  cairo_stroke(cr);
  for (int i = 0; i < 7; ++i) {
    const double a = -kPi / 2 + i * 2 * kPi / 7;
    Circle(cr, c + std::cos(a) * 64, c + std::sin(a) * 64, 2.2);
  }
  SetColour(cr, {1, 1, 1}, 0.9);
  cairo_fill(cr);
}

void Glyphs(cairo_t* cr) {
  // The HUD sets glyphs 12 pixels apart and puts the last "fps" letter's cell 4 pixels past the
  // canvas's right edge and its bottom row on the canvas's last row: each glyph's ink keeps to
  // columns 1 to 10 and rows 1 to 14 of its cell.
  TextStyle style;
  style.font = "DejaVu Sans Bold 12px";
  style.fill = {1, 1, 1};
  style.outline = kNavy;
  style.outlineWidth = 1.2;
  style.align = Align::Centre;
  style.baseline = true;
  auto glyph = [&](int k, const std::string& text) {
    const int x = (k % 26) * 16;
    const int y = (k / 26 + 1) * 16;
    InCell(cr, x, y, 16, 16, [&] {
      // Every glyph sits on one baseline, so digits and the "fps" label read as a line.
      TextStyle lit = style;
      lit.outlineWidth = 0;
      DrawText(cr, text.c_str(), 6, 11, style);
      cairo_pattern_t* fill = cairo_pattern_create_linear(0, 2, 0, 13);
      AddStop(fill, 0, {1, 1, 1});
      AddStop(fill, 1, {0.70, 0.88, 1.0});
      cairo_new_path(cr);
      TextPath(cr, text.c_str(), 6, 11, lit);
      cairo_set_source(cr, fill);
      cairo_fill(cr);
      cairo_pattern_destroy(fill);
    });
  };
  for (int d = 0; d < 10; ++d) glyph(d, std::string(1, static_cast<char>('0' + d)));
  for (int l = 0; l < 26; ++l) {
    glyph(26 + l, std::string(1, static_cast<char>('A' + l)));
    glyph(52 + l, std::string(1, static_cast<char>('a' + l)));
  }
}
}  // namespace

void MakeItemSheet(const std::string& folder) {
  Canvas sheet(96, 32);
  cairo_t* cr = sheet.cr();
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Kind 0, drawn at half size and spinning: a teal glass tile with a bold rim.
  InCell(cr, 0, 0, 32, 32, [&] {
    cairo_new_path(cr);
    cairo_rectangle(cr, 7, 7, 18, 18);
    SetColour(cr, {0.02, 0.15, 0.25});
    cairo_set_line_width(cr, 4.0);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* fill = cairo_pattern_create_linear(7, 7, 25, 25);
    AddStop(fill, 0, {0.85, 1.0, 1.0});
    AddStop(fill, 1, {0.10, 0.70, 0.85});
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    SetColour(cr, {1, 1, 1});
    cairo_rectangle(cr, 10, 10, 5, 5);
    cairo_fill(cr);
  });
  // Kind 1, large and spinning: a golden eight-pointed star.
  InCell(cr, 32, 0, 32, 32, [&] {
    StarPath(cr, 16, 16, 8, 14.5, 7.5);
    SetColour(cr, {0.35, 0.20, 0.02});
    cairo_set_line_width(cr, 2.0);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* fill = cairo_pattern_create_radial(13, 13, 1, 16, 16, 15);
    AddStop(fill, 0, {1, 1, 0.9});
    AddStop(fill, 0.5, {1.0, 0.85, 0.3});
    AddStop(fill, 1, {0.95, 0.55, 0.1});
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
  });
  // Kind 2, what a cleared bullet leaves: a small pale-green glint.
  InCell(cr, 64, 0, 32, 32, [&] {
    cairo_pattern_t* halo = cairo_pattern_create_radial(16, 16, 0, 16, 16, 10);
    AddStop(halo, 0, {0.8, 1.0, 0.7}, 0.8);
    AddStop(halo, 1, {0.3, 0.9, 0.4}, 0.0);
    cairo_set_source(cr, halo);
    cairo_paint(cr);
    cairo_pattern_destroy(halo);
    StarPath(cr, 16, 16, 4, 8.5, 2.6);
    SetColour(cr, {0.05, 0.30, 0.10});
    cairo_set_line_width(cr, 1.2);
    cairo_stroke_preserve(cr);
    SetColour(cr, {0.92, 1.0, 0.85});
    cairo_fill(cr);
  });
  sheet.SaveTga(folder + "/item.tga");
}

void MakeOtherSheet(const std::string& folder) {
  Canvas sheet(512, 448);
  cairo_t* cr = sheet.cr();
  Glyphs(cr);
  InCell(cr, 160, 0, 16, 16, [&] { LifeIcon(cr); });
  InCell(cr, 112, 0, 46, 16, [&] { EnemyMarker(cr); });
  InCell(cr, 0, 64, 272, 6, [&] { SpellUnderline(cr); });
  InCell(cr, 96, 80, 144, 16, [&] { BossNameStrip(cr); });
  InCell(cr, 416, 0, 96, 448, [&] { CutInBand(cr); });
  InCell(cr, 0, 352, 32, 32, [&] { Burst(cr); });
  InCell(cr, 224, 96, 192, 192, [&] { SpellCircle(cr); });
  sheet.SaveTga(folder + "/other.tga");
}

void MakeSpellSheet(const std::string& folder) {
  Canvas sheet(1024, 1024);
  cairo_t* cr = sheet.cr();
  for (int k = 0; k < 5; ++k) {
    InCell(cr, (k % 4) * 256, (k / 4) * 16, 256, 16, [&] {
      // Right-aligned: the game draws the strip at x 238, so the name ends at the field's edge.
      // The damage counter above reaches into the strip's top two rows; the name sits below
      // them, on the strip's bottom row.
      TextStyle style;
      style.fill = {1, 1, 1};
      style.outline = {0.25, 0.05, 0.35};
      style.outlineWidth = 1.2;
      style.align = Align::Right;
      const std::string font = FittingFont(cr, kSpellNames[k], "DejaVu Sans Condensed Bold", 12,
                                           250, 13.8, style.outlineWidth);
      style.font = font.c_str();
      const double middle =
          15.95 - MeasureText(cr, kSpellNames[k], style).height / 2 - style.outlineWidth;
      DrawText(cr, kSpellNames[k], 253, middle, style);
    });
  }
  sheet.SaveTga(folder + "/spell.tga");
}

void MakeFrameSheet(const std::string& folder) {
  Canvas sheet(640, 480);
  cairo_t* cr = sheet.cr();
  Random random(0x5eaf4a3e);

  // Deep-sea panel with faint swells.
  cairo_pattern_t* panel = cairo_pattern_create_linear(0, 0, 0, 480);
  AddStop(panel, 0, {0.06, 0.07, 0.20});
  AddStop(panel, 1, {0.03, 0.12, 0.20});
  cairo_set_source(cr, panel);
  cairo_paint(cr);
  cairo_pattern_destroy(panel);
  cairo_set_line_width(cr, 1.0);
  for (int i = 0; i < 60; ++i) {
    const double y = random.Range(0, 480);
    const double x = random.Range(-40, 640);
    const double w = random.Range(30, 90);
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x + w * 0.25, y - 4, x + w * 0.75, y + 4, x + w, y);
    SetColour(cr, kTeal, random.Range(0.05, 0.14));
    cairo_stroke(cr);
  }

  // Labels of the right-hand panel. The figures are drawn from x 550 and the frame leaves
  // little room to their left, so each label heads its line with the figure just below it.
  TextStyle label;
  label.font = "DejaVu Serif Bold Italic 13px";
  label.fill = kSilver;
  label.outline = kNavy;
  label.outlineWidth = 1.5;
  DrawText(cr, "Bullets", 524, 41, label);
  DrawText(cr, "Life", 524, 86, label);
  DrawText(cr, "Graze", 524, 126, label);
  SetColour(cr, kTeal, 0.35);
  for (double y : {70.0, 114.0, 154.0}) {
    cairo_rectangle(cr, 524, y, 108, 1);
  }
  cairo_fill(cr);

  // A faint spell circle on the left-hand panel.
  cairo_push_group(cr);
  cairo_translate(cr, 64 - 96 * 0.62, 240 - 96 * 0.62);
  cairo_scale(cr, 0.62, 0.62);
  SpellCircle(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, 0.35);

  // The game's name on the panel, under a crescent moon.
  const double moonX = 576, moonY = 300;
  cairo_push_group(cr);
  Circle(cr, moonX, moonY, 26);
  SetColour(cr, {1.0, 0.93, 0.70}, 0.9);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  Circle(cr, moonX + 11, moonY - 7, 22);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
  TextStyle title;
  title.font = "DejaVu Serif Bold Italic 26px";
  title.fill = {1, 1, 1};
  title.outline = {0.15, 0.10, 0.40};
  title.outlineWidth = 2;
  title.align = Align::Centre;
  DrawText(cr, "Kelvaro", 576, 352, title);
  title.font = "DejaVu Serif Italic 16px";
  title.fill = kTeal;
  DrawText(cr, "\uFF5E Omrisel.", 576, 378, title);

  // A silver rim round the field, drawn wholly outside it.
  SetColour(cr, {0.01, 0.02, 0.06});
  cairo_rectangle(cr, 122, 10, 396, 460);
  cairo_fill(cr);
  SetColour(cr, kSilver, 0.9);
  cairo_set_line_width(cr, 2);
  cairo_rectangle(cr, 124, 12, 392, 456);
  cairo_stroke(cr);
  // Keep the bottom edge under the field plain, for the boss marker.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_rectangle(cr, 128, 16, 384, 448);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  sheet.SaveTga(folder + "/background_frame.tga");
}
