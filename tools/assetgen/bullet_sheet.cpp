// bullet.tga: 172 bullet kinds. Kind k < 170 is shape group k / 10 in colour k % 10; each
// sprite points up (the game turns it to its heading). Kinds 70-79 and 130-139 are drawn
// with additive blending, so they are light on black.
//
// Everything that is drawn additively piles up where many bullets start at one spot: the
// additive kinds, and the small round bullets (kinds 10-19), which are also every kind's
// appear flash. Those cells leave one colour channel empty, so that any pile of them
// saturates into their own colour and never into a white blot; silver alone is white by
// nature.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/canvas.h"
#include "tools/assetgen/sheets.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

// Ten colours, the same order in every shape group.
constexpr Rgb kBulletColours[10] = {
    {1.00, 0.16, 0.20},  // red
    {1.00, 0.30, 0.78},  // pink
    {0.66, 0.32, 1.00},  // violet
    {0.26, 0.46, 1.00},  // blue
    {0.18, 0.86, 1.00},  // cyan
    {0.22, 0.95, 0.36},  // green
    {0.76, 1.00, 0.22},  // lime
    {1.00, 0.90, 0.20},  // yellow
    {1.00, 0.56, 0.14},  // orange
    {0.90, 0.92, 1.00},  // silver
};

// The channel each colour leaves empty where it must pile up without turning white (red,
// green, blue = 0, 1, 2): the one whose loss changes the colour least. Silver has none.
constexpr int kEmptyChannel[10] = {2, 1, 1, 0, 0, 2, 2, 2, 2, -1};

double& Channel(Rgb& c, int i) { return i == 0 ? c.r : i == 1 ? c.g : c.b; }

// The colour without the emptied channel's share of white, at full strength.
Rgb Saturated(int colour) {
  Rgb c = kBulletColours[colour];
  const int empty = kEmptyChannel[colour];
  if (empty < 0) return c;
  const double white = Channel(c, empty);
  double strongest = 0;
  for (int i = 0; i < 3; ++i) {
    Channel(c, i) = std::max(0.0, Channel(c, i) - white);
    strongest = std::max(strongest, Channel(c, i));
  }
  for (int i = 0; i < 3; ++i) Channel(c, i) /= strongest;
  return c;
}

// Lighter without touching the emptied channel: the hot middle of a saturated bullet.
Rgb Hotter(int colour, Rgb c, double t) {
  const int empty = kEmptyChannel[colour];
  if (empty < 0) return Lighter(c, t);
  for (int i = 0; i < 3; ++i) {
    if (i != empty) Channel(c, i) += (1 - Channel(c, i)) * t;
  }
  return c;
}

struct Palette {
  Rgb outline, body, core;
};

// Outline, coloured body, pale core: readable on the dark field in every colour.
Palette PlainPalette(int colour) {
  const Rgb c = kBulletColours[colour];
  return {Darker(c, 0.75), c, Lighter(c, 0.8)};
}

// The same layers with the emptied channel left empty: the core is lit in the colour's own
// hue instead of towards white.
Palette PilingPalette(int colour) {
  const Rgb c = Saturated(colour);
  return {Darker(c, 0.75), Darker(c, 0.18), Hotter(colour, c, 0.7)};
}

using PathFn = void (*)(cairo_t*, double w, double h);

void DrawLayered(cairo_t* cr, double w, double h, const Palette& colours, PathFn path,
                 double outline, double coreScale) {
  cairo_new_path(cr);
  path(cr, w, h);
  SetColour(cr, colours.outline, 0.95);
  cairo_set_line_width(cr, outline);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  SetColour(cr, colours.body);
  cairo_fill(cr);

  cairo_save(cr);
  cairo_translate(cr, w / 2, h / 2);
  cairo_scale(cr, coreScale, coreScale);
  cairo_translate(cr, -w / 2, -h / 2);
  cairo_new_path(cr);
  path(cr, w, h);
  cairo_restore(cr);
  SetColour(cr, colours.core);
  cairo_fill(cr);
}

void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
}

// Shapes, each filling most of a w x h cell, tip at the top.
void Orb(cairo_t* cr, double w, double h) { EllipsePath(cr, w / 2, h / 2, w * 0.40, h * 0.40); }
void Grain(cairo_t* cr, double w, double h) { EllipsePath(cr, w / 2, h / 2, w * 0.36, h * 0.44); }
void Needle(cairo_t* cr, double w, double h) {
  cairo_move_to(cr, w / 2, h * 0.04);
  cairo_line_to(cr, w * 0.78, h * 0.5);
  cairo_line_to(cr, w / 2, h * 0.96);
  cairo_line_to(cr, w * 0.22, h * 0.5);
  cairo_close_path(cr);
}
void Kunai(cairo_t* cr, double w, double h) {
  cairo_move_to(cr, w / 2, h * 0.04);
  cairo_line_to(cr, w * 0.86, h * 0.42);
  cairo_line_to(cr, w * 0.62, h * 0.5);
  cairo_line_to(cr, w * 0.62, h * 0.8);
  cairo_arc(cr, w / 2, h * 0.84, w * 0.16, 0, kPi);
  cairo_line_to(cr, w * 0.38, h * 0.5);
  cairo_line_to(cr, w * 0.14, h * 0.42);
  cairo_close_path(cr);
}
void Arrowhead(cairo_t* cr, double w, double h) {
  cairo_move_to(cr, w / 2, h * 0.06);
  cairo_line_to(cr, w * 0.90, h * 0.88);
  cairo_line_to(cr, w / 2, h * 0.66);
  cairo_line_to(cr, w * 0.10, h * 0.88);
  cairo_close_path(cr);
}
void Shard(cairo_t* cr, double w, double h) {
  cairo_move_to(cr, w / 2, h * 0.04);
  cairo_line_to(cr, w * 0.80, h * 0.40);
  cairo_line_to(cr, w / 2, h * 0.96);
  cairo_line_to(cr, w * 0.20, h * 0.40);
  cairo_close_path(cr);
}
void Droplet(cairo_t* cr, double w, double h) {
  const double r = w * 0.38;
  const double cy = h * 0.34;
  cairo_arc(cr, w / 2, cy, r, kPi, 2 * kPi);
  cairo_curve_to(cr, w / 2 + r, cy + r * 1.2, w / 2 + r * 0.2, h * 0.8, w / 2, h * 0.96);
  cairo_curve_to(cr, w / 2 - r * 0.2, h * 0.8, w / 2 - r, cy + r * 1.2, w / 2 - r, cy);
  cairo_close_path(cr);
}
void Knife(cairo_t* cr, double w, double h) {
  cairo_move_to(cr, w / 2, h * 0.03);
  cairo_curve_to(cr, w * 0.84, h * 0.25, w * 0.80, h * 0.55, w * 0.66, h * 0.66);
  cairo_line_to(cr, w * 0.90, h * 0.70);
  cairo_line_to(cr, w * 0.90, h * 0.76);
  cairo_line_to(cr, w * 0.58, h * 0.76);
  cairo_line_to(cr, w * 0.58, h * 0.97);
  cairo_line_to(cr, w * 0.42, h * 0.97);
  cairo_line_to(cr, w * 0.42, h * 0.76);
  cairo_line_to(cr, w * 0.10, h * 0.76);
  cairo_line_to(cr, w * 0.10, h * 0.70);
  cairo_line_to(cr, w * 0.34, h * 0.66);
  cairo_curve_to(cr, w * 0.20, h * 0.55, w * 0.16, h * 0.25, w / 2, h * 0.03);
  cairo_close_path(cr);
}
void Teardrop(cairo_t* cr, double w, double h) {
  const double r = w * 0.30;
  const double cy = h * 0.62;
  cairo_move_to(cr, w / 2, h * 0.06);
  cairo_curve_to(cr, w / 2 + r * 0.6, cy - r * 1.2, w / 2 + r, cy - r * 0.6, w / 2 + r, cy);
  cairo_arc(cr, w / 2, cy, r, 0, kPi);
  cairo_curve_to(cr, w / 2 - r, cy - r * 0.6, w / 2 - r * 0.6, cy - r * 1.2, w / 2, h * 0.06);
  cairo_close_path(cr);
}
void StarPath(cairo_t* cr, double w, double h, int points, double inner) {
  for (int i = 0; i < points * 2; ++i) {
    const double radius = (i % 2 == 0 ? 0.46 : 0.46 * inner) * w;
    const double a = -kPi / 2 + i * kPi / points;
    const double px = w / 2 + std::cos(a) * radius;
    const double py = h / 2 + std::sin(a) * radius * h / w;
    if (i == 0)
      cairo_move_to(cr, px, py);
    else
      cairo_line_to(cr, px, py);
  }
  cairo_close_path(cr);
}
void Star5(cairo_t* cr, double w, double h) { StarPath(cr, w, h, 5, 0.45); }
void Sparkle(cairo_t* cr, double w, double h) { StarPath(cr, w, h, 4, 0.36); }
void Amulet(cairo_t* cr, double w, double h) {
  cairo_rectangle(cr, w * 0.14, h * 0.06, w * 0.72, h * 0.88);
}

// Kinds 70-79: a large bubble, light on black. Its rim marks the hit circle (radius 16) and
// its middle stays dim, so a chain or a heap of bubbles still shows what is behind it.
void Bubble(cairo_t* cr, double w, double h, int colour) {
  SetColour(cr, {0, 0, 0});
  cairo_paint(cr);
  const Rgb c = Saturated(colour);
  const Rgb rim = Hotter(colour, c, 0.3);
  cairo_pattern_t* shell = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, 22);
  AddStop(shell, 0.0, Darker(c, 0.88));
  AddStop(shell, 0.45, Darker(c, 0.85));
  AddStop(shell, 0.62, Darker(c, 0.55));
  AddStop(shell, 0.70, rim);
  AddStop(shell, 0.74, rim);
  AddStop(shell, 0.82, Darker(c, 0.6));
  AddStop(shell, 1.0, {0, 0, 0});
  cairo_set_source(cr, shell);
  cairo_paint(cr);
  cairo_pattern_destroy(shell);
  // A glint, as on a soap bubble.
  cairo_pattern_t* glint =
      cairo_pattern_create_radial(w / 2 - 6, h / 2 - 6, 0, w / 2 - 6, h / 2 - 6, 4);
  AddStop(glint, 0.0, Hotter(colour, c, 0.8), 0.7);
  AddStop(glint, 1.0, c, 0.0);
  cairo_set_source(cr, glint);
  cairo_paint(cr);
  cairo_pattern_destroy(glint);
}

// Kinds 130-139: a small glow, light on black, bright only near its hit circle (radius 4).
void Glow(cairo_t* cr, double w, double h, int colour) {
  SetColour(cr, {0, 0, 0});
  cairo_paint(cr);
  const Rgb c = Saturated(colour);
  cairo_pattern_t* glow = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, w * 0.42);
  AddStop(glow, 0.0, Hotter(colour, c, 0.7));
  AddStop(glow, 0.30, c);
  AddStop(glow, 0.55, Darker(c, 0.7));
  AddStop(glow, 1.0, {0, 0, 0});
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  cairo_pattern_destroy(glow);
}

enum class Look { Plain, Piling, Bubble, Glow };

struct ShapeGroup {
  int firstKind;
  int width, height;
  int x0, xStep;
  int yColours0to4, yColours5to9;  // equal for groups of one row of ten
  Look look;
  PathFn path;  // the outline of the plain and piling looks
  double outline, coreScale;
};

constexpr ShapeGroup kGroups[] = {
    {0, 8, 8, 0, 16, 0, 0, Look::Plain, Orb, 1.2, 0.45},
    {10, 16, 16, 0, 24, 16, 40, Look::Piling, Orb, 1.6, 0.55},
    {20, 32, 32, 120, 40, 16, 56, Look::Plain, Orb, 2.2, 0.62},
    {30, 8, 16, 328, 16, 0, 0, Look::Plain, Grain, 1.2, 0.45},
    {40, 8, 16, 328, 16, 24, 24, Look::Plain, Kunai, 1.0, 0.40},
    {50, 8, 16, 328, 16, 48, 48, Look::Plain, Needle, 1.0, 0.45},
    {60, 16, 16, 0, 24, 64, 88, Look::Plain, Arrowhead, 1.4, 0.45},
    {70, 64, 64, 160, 72, 376, 448, Look::Bubble, nullptr, 0, 0},
    {80, 32, 32, 120, 40, 96, 136, Look::Plain, Shard, 2.0, 0.50},
    {90, 8, 16, 328, 16, 72, 72, Look::Plain, Droplet, 1.0, 0.45},
    {100, 16, 32, 0, 24, 112, 152, Look::Plain, Knife, 1.4, 0.50},
    {110, 16, 32, 0, 24, 192, 232, Look::Plain, Grain, 1.6, 0.52},
    {120, 16, 16, 0, 24, 272, 296, Look::Plain, Teardrop, 1.4, 0.50},
    {130, 32, 32, 120, 40, 176, 216, Look::Glow, nullptr, 0, 0},
    {140, 16, 16, 0, 24, 320, 344, Look::Plain, Sparkle, 1.2, 0.45},
    {150, 32, 32, 120, 40, 256, 296, Look::Plain, Star5, 2.0, 0.50},
    {160, 8, 16, 328, 16, 96, 96, Look::Plain, Amulet, 1.0, 0.45},
};

void DrawGiantOrb(cairo_t* cr) {
  // Kind 170: 192 x 192, hit radius 80; a pale blue sphere with a soft rim.
  const double c = 96;
  cairo_pattern_t* body = cairo_pattern_create_radial(c, c, 0, c, c, 92);
  AddStop(body, 0.0, {1, 1, 1}, 1.0);
  AddStop(body, 0.55, {0.75, 0.88, 1.0}, 1.0);
  AddStop(body, 0.82, {0.30, 0.50, 1.0}, 1.0);
  AddStop(body, 0.90, {0.12, 0.18, 0.60}, 0.9);
  AddStop(body, 1.0, {0.05, 0.05, 0.30}, 0.0);
  cairo_set_source(cr, body);
  cairo_arc(cr, c, c, 92, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(body);
}

void DrawBeam(cairo_t* cr) {
  // Kind 171: 16 x 64 beam segment, white core in a red sheath.
  cairo_pattern_t* beam = cairo_pattern_create_linear(0, 0, 16, 0);
  AddStop(beam, 0.0, {0.6, 0.0, 0.1}, 0.0);
  AddStop(beam, 0.2, {1.0, 0.15, 0.25}, 0.9);
  AddStop(beam, 0.5, {1, 1, 1}, 1.0);
  AddStop(beam, 0.8, {1.0, 0.15, 0.25}, 0.9);
  AddStop(beam, 1.0, {0.6, 0.0, 0.1}, 0.0);
  cairo_set_source(cr, beam);
  cairo_rectangle(cr, 0, 0, 16, 64);
  cairo_fill(cr);
  cairo_pattern_destroy(beam);
}
}  // namespace

void MakeBulletSheet(const std::string& folder) {
  Canvas sheet(512, 512);
  cairo_t* cr = sheet.cr();
  for (const ShapeGroup& group : kGroups) {
    const bool split = group.yColours0to4 != group.yColours5to9;
    for (int c = 0; c < 10; ++c) {
      const int column = split && c >= 5 ? c - 5 : c;
      const int x = group.x0 + group.xStep * column;
      const int y = split && c >= 5 ? group.yColours5to9 : group.yColours0to4;
      const double w = group.width;
      const double h = group.height;
      InCell(cr, x, y, w, h, [&] {
        switch (group.look) {
          case Look::Plain:
            DrawLayered(cr, w, h, PlainPalette(c), group.path, group.outline, group.coreScale);
            break;
          case Look::Piling:
            DrawLayered(cr, w, h, PilingPalette(c), group.path, group.outline, group.coreScale);
            break;
          case Look::Bubble:
            Bubble(cr, w, h, c);
            break;
          case Look::Glow:
            Glow(cr, w, h, c);
            break;
        }
      });
    }
  }
  InCell(cr, 320, 176, 192, 192, [&] { DrawGiantOrb(cr); });
  InCell(cr, 0, 392, 16, 64, [&] { DrawBeam(cr); });
  sheet.SaveTga(folder + "/bullet.tga");
}
