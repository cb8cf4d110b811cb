// The program's icon: a badge drawn from the game's own art (the night sky of the title, the
// crescent moon of the logo, Veyla as she rises on the title picture, a ring of her
// bubbles), at any size. The window uses the 256-pixel master; desktop icon sizes are drawn
// from the same shapes, with the fine detail left out where it would turn to mush.
#include <cairo.h>

#include <cmath>
#include <stdexcept>

#include "tools/assetgen/canvas.h"
#include "tools/assetgen/sheets.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

void RoundedSquare(cairo_t* cr, double x, double y, double size, double radius) {
  cairo_new_path(cr);
  cairo_arc(cr, x + size - radius, y + radius, radius, -kPi / 2, 0);
  cairo_arc(cr, x + size - radius, y + size - radius, radius, 0, kPi / 2);
  cairo_arc(cr, x + radius, y + size - radius, radius, kPi / 2, kPi);
  cairo_arc(cr, x + radius, y + radius, radius, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// The icon in a 256 x 256 box; `detail` is false for sizes where the stars and the figure
// would not show.
void DrawBadge(cairo_t* cr, bool detail) {
  RoundedSquare(cr, 8, 8, 240, 44);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 8, 0, 248);
  AddStop(sky, 0.0, {0.03, 0.03, 0.12});
  AddStop(sky, 0.55, {0.14, 0.09, 0.32});
  AddStop(sky, 0.62, {0.08, 0.10, 0.26});
  AddStop(sky, 1.0, {0.01, 0.05, 0.12});
  cairo_set_source(cr, sky);
  cairo_fill(cr);
  cairo_pattern_destroy(sky);

  if (detail) {
    const double stars[][3] = {{40, 40, 1.6}, {70, 78, 1.1},  {112, 30, 1.3}, {30, 112, 1.0},
                               {96, 58, 0.9}, {150, 24, 1.0}, {58, 128, 1.2}};
    for (const auto& star : stars) {
      cairo_new_path(cr);
      cairo_arc(cr, star[0], star[1], star[2] * 1.6, 0, 2 * kPi);
      SetColour(cr, {0.9, 0.92, 1.0}, 0.8);
      cairo_fill(cr);
    }
  }

  // The crescent of the logo: high on the right behind her, or alone and large where the
  // icon is too small for her.
  const double moonX = detail ? 190 : 138, moonY = detail ? 62 : 128, moonR = detail ? 42 : 86;
  cairo_push_group(cr);
  cairo_new_path(cr);
  cairo_arc(cr, moonX, moonY, moonR, 0, 2 * kPi);
  SetColour(cr, {1.00, 0.95, 0.80});
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_new_path(cr);
  cairo_arc(cr, moonX + moonR * 0.48, moonY - moonR * 0.26, moonR * 0.86, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);

  // A ring of her green bubbles round where she rises.
  const int bubbles = detail ? 10 : 6;
  for (int i = 0; i < bubbles; ++i) {
    const double a = kPi / 2 + (i + 0.5) * 2 * kPi / bubbles;
    const double x = 128 + std::cos(a) * 98, y = 140 + std::sin(a) * 86;
    cairo_new_path(cr);
    cairo_arc(cr, x, y, detail ? 11 : 16, 0, 2 * kPi);
    SetColour(cr, {0.0, 0.22, 0.0}, 0.8);
    cairo_fill_preserve(cr);
    SetColour(cr, {0.35, 1.0, 0.0});
    cairo_set_line_width(cr, detail ? 4 : 10);
    cairo_stroke(cr);
  }

  if (detail) {
    // Veyla, large, as she rises out of the sea on the title picture.
    cairo_save(cr);
    cairo_translate(cr, 128 - 32 * 2.9, 146 - 34 * 2.9);
    cairo_scale(cr, 2.9, 2.9);
    DrawBossFigure(cr, 0, 1);
    cairo_restore(cr);
  }
  cairo_restore(cr);

  // A thin rim keeps the badge apart from light and dark desktops alike.
  RoundedSquare(cr, 8, 8, 240, 44);
  SetColour(cr, {0.60, 0.85, 1.0}, 0.9);
  cairo_set_line_width(cr, detail ? 4 : 8);
  cairo_stroke(cr);
}
}  // namespace

void MakeIcon(const std::string& folder, int size) {
  if (size < 16 || size > 1024) throw std::runtime_error("icon sizes run from 16 to 1024");
  Canvas icon(size, size);
  cairo_t* cr = icon.cr();
  cairo_scale(cr, size / 256.0, size / 256.0);
  DrawBadge(cr, size >= 48);
  icon.SavePng(folder + "/kelvaro.png");
}
