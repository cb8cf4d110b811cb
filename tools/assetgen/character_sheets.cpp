// The characters: player.tga (the girl the player steers), boss.tga (the tide witch) and
// zako.tga (her lantern familiars). Each body is drawn centred in its cell, because the game
// draws cells centred on the character's hit point.
#include <cmath>

#include "tools/assetgen/canvas.h"
#include "tools/assetgen/sheets.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

constexpr Rgb kSkin{1.00, 0.87, 0.76};
constexpr Rgb kInk{0.10, 0.08, 0.16};

void Circle(cairo_t* cr, double x, double y, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
}

void FillOutlined(cairo_t* cr, Rgb fill, Rgb line, double width, double alpha = 1.0) {
  SetColour(cr, line, alpha);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  SetColour(cr, fill, alpha);
  cairo_fill(cr);
}

// --- Player: 32 x 48, the girl Kelvaro in a sailor cloak. lean -1 left, 0 upright, 1 right;
// sway -1, 0, 1 is the animation frame's flutter of cloak and ribbons.
void DrawPlayer(cairo_t* cr, int lean, int sway) {
  const Rgb cloak{0.16, 0.30, 0.62};
  const Rgb dress{0.94, 0.96, 1.00};
  const Rgb hair{0.18, 0.50, 0.52};
  const Rgb ribbon{0.95, 0.25, 0.30};
  const double trail = -lean * 2.5;  // cloak and ribbons stream away from the movement

  cairo_translate(cr, 16, 28);
  cairo_rotate(cr, lean * 0.16);
  cairo_translate(cr, -16, -28);

  // Cloak behind the body.
  cairo_new_path(cr);
  cairo_move_to(cr, 10, 18);
  cairo_curve_to(cr, 5 + trail, 26, 3 + trail, 36, 4 + trail + sway, 43);
  cairo_line_to(cr, 10 + trail * 0.5, 41 + sway * 0.5);
  cairo_line_to(cr, 16 + trail * 0.5, 44 - sway * 0.5);
  cairo_line_to(cr, 22 + trail * 0.5, 41 + sway * 0.5);
  cairo_line_to(cr, 28 + trail - sway, 43);
  cairo_curve_to(cr, 29 + trail, 36, 27 + trail, 26, 22, 18);
  cairo_close_path(cr);
  FillOutlined(cr, cloak, kInk, 1.2);

  // Legs.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, 2.6);
  cairo_move_to(cr, 13.5, 36);
  cairo_line_to(cr, 13 - lean * 0.5, 45);
  cairo_move_to(cr, 18.5, 36);
  cairo_line_to(cr, 19 - lean * 0.5, 45);
  cairo_stroke(cr);

  // Dress with a sash.
  cairo_new_path(cr);
  cairo_move_to(cr, 12, 18);
  cairo_line_to(cr, 20, 18);
  cairo_line_to(cr, 24 + sway * 0.5, 38);
  cairo_line_to(cr, 8 + sway * 0.5, 38);
  cairo_close_path(cr);
  FillOutlined(cr, dress, kInk, 1.2);
  cairo_rectangle(cr, 10.5, 26, 11, 2.5);
  SetColour(cr, ribbon);
  cairo_fill(cr);
  // Sailor collar.
  cairo_move_to(cr, 11, 18);
  cairo_line_to(cr, 16, 23);
  cairo_line_to(cr, 21, 18);
  cairo_close_path(cr);
  SetColour(cr, cloak);
  cairo_fill(cr);

  // Arms.
  SetColour(cr, kSkin);
  cairo_set_line_width(cr, 2.2);
  cairo_move_to(cr, 11, 20);
  cairo_line_to(cr, 8 - lean, 30);
  cairo_move_to(cr, 21, 20);
  cairo_line_to(cr, 24 - lean, 30);
  cairo_stroke(cr);

  // Hair behind the face, then the face, then the fringe.
  cairo_new_path(cr);
  Circle(cr, 16, 11, 7.5);
  cairo_move_to(cr, 9, 11);
  cairo_curve_to(cr, 8 + trail, 16, 9 + trail, 19, 10 + trail + sway * 0.5, 21);
  cairo_line_to(cr, 22 + trail - sway * 0.5, 21);
  cairo_curve_to(cr, 23 + trail, 19, 24 + trail, 16, 23, 11);
  cairo_close_path(cr);
  FillOutlined(cr, hair, kInk, 1.2);
  cairo_new_path(cr);
  Circle(cr, 16, 12.5, 5.2);
  SetColour(cr, kSkin);
  cairo_fill(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, 10.5, 11.5);
  cairo_curve_to(cr, 12, 5, 20, 5, 21.5, 11.5);
  cairo_line_to(cr, 18, 9.5);
  cairo_line_to(cr, 16, 11);
  cairo_line_to(cr, 14, 9.5);
  cairo_close_path(cr);
  SetColour(cr, hair);
  cairo_fill(cr);
  // Eyes look where she is going.
  SetColour(cr, kInk);
  cairo_rectangle(cr, 13.2 + lean * 0.8, 12.5, 1.4, 2.2);
  cairo_rectangle(cr, 17.4 + lean * 0.8, 12.5, 1.4, 2.2);
  cairo_fill(cr);

  // Ribbons on both sides of the head.
  for (int side = -1; side <= 1; side += 2) {
    const double bx = 16 + side * 7;
    cairo_new_path(cr);
    cairo_move_to(cr, bx, 6);
    cairo_line_to(cr, bx + side * 4 + trail * 0.6, 2 - sway);
    cairo_line_to(cr, bx + side * 4.5 + trail * 0.6, 8 + sway);
    cairo_close_path(cr);
    FillOutlined(cr, ribbon, kInk, 0.8);
  }
}

void DrawHitMarker(cairo_t* cr) {
  // 8 x 8, shown on the focused player's hit point: a white core the size of the hit circle
  // (radius 2) in a thick, nearly black ring, so it reads on her white dress and red sash as
  // well as on the dark sea.
  Circle(cr, 4, 4, 3.9);
  SetColour(cr, {0.22, 0.02, 0.08});
  cairo_fill(cr);
  Circle(cr, 4, 4, 2.1);
  SetColour(cr, {1, 1, 1});
  cairo_fill(cr);
}

}  // namespace

// --- Boss: 64 x 64, Veyla the tide witch with wings of sea glass.
void DrawBossFigure(cairo_t* cr, int lean, int flap) {
  const Rgb gown{0.20, 0.14, 0.42};
  const Rgb trim{0.80, 0.84, 0.98};
  const Rgb hair{0.86, 0.84, 0.96};
  const Rgb glass{0.45, 0.95, 1.00};
  const Rgb gold{1.00, 0.82, 0.35};
  const double trail = -lean * 4.0;

  cairo_translate(cr, 32, 34);
  cairo_rotate(cr, lean * 0.14);
  cairo_translate(cr, -32, -34);

  // A violet aura marks her out as the one to watch.
  cairo_pattern_t* aura = cairo_pattern_create_radial(32, 32, 4, 32, 32, 31);
  AddStop(aura, 0.0, {0.75, 0.45, 1.0}, 0.45);
  AddStop(aura, 1.0, {0.35, 0.15, 0.8}, 0.0);
  cairo_set_source(cr, aura);
  cairo_paint(cr);
  cairo_pattern_destroy(aura);

  // Wings: three glass blades a side fanning up and out, wider on the down-beat.
  for (int side = -1; side <= 1; side += 2) {
    for (int blade = 0; blade < 3; ++blade) {
      const double rise = -0.75 + blade * 0.55 + flap * 0.14 + (side == lean ? 0.15 : 0.0);
      const double length = 30 - blade * 5.0;
      cairo_save(cr);
      cairo_translate(cr, 32 + side * 4, 25);
      cairo_scale(cr, side, 1);
      cairo_rotate(cr, rise);
      cairo_new_path(cr);
      cairo_move_to(cr, 0, 0);
      cairo_line_to(cr, length * 0.5, -4.0);
      cairo_line_to(cr, length, 0);
      cairo_line_to(cr, length * 0.5, 4.0);
      cairo_close_path(cr);
      cairo_restore(cr);
      SetColour(cr, {1, 1, 1}, 0.95);
      cairo_set_line_width(cr, 1.0);
      cairo_stroke_preserve(cr);
      SetColour(cr, glass, 0.72);
      cairo_fill(cr);
    }
  }

  // Halo.
  cairo_save(cr);
  cairo_translate(cr, 32, 9);
  cairo_scale(cr, 1, 0.35);
  cairo_new_path(cr);
  cairo_arc(cr, 0, 0, 10, 0, 2 * kPi);
  cairo_restore(cr);
  SetColour(cr, gold);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);

  // Long hair streaming behind.
  cairo_new_path(cr);
  cairo_move_to(cr, 24, 16);
  cairo_curve_to(cr, 20 + trail, 30, 22 + trail - flap, 40, 24 + trail, 46);
  cairo_line_to(cr, 40 + trail, 46);
  cairo_curve_to(cr, 42 + trail + flap, 40, 44 + trail, 30, 40, 16);
  cairo_close_path(cr);
  FillOutlined(cr, hair, kInk, 1.2);

  // Gown flaring to the hem, with a glass brooch.
  cairo_new_path(cr);
  cairo_move_to(cr, 27, 24);
  cairo_line_to(cr, 37, 24);
  cairo_curve_to(cr, 42, 36, 46 + trail * 0.5, 50, 48 + trail * 0.7, 60);
  cairo_curve_to(cr, 40, 57 + flap, 24, 57 - flap, 16 + trail * 0.7, 60);
  cairo_curve_to(cr, 18 + trail * 0.5, 50, 22, 36, 27, 24);
  cairo_close_path(cr);
  FillOutlined(cr, gown, kInk, 1.4);
  cairo_new_path(cr);
  cairo_move_to(cr, 16 + trail * 0.7, 60);
  cairo_curve_to(cr, 24, 57 - flap, 40, 57 + flap, 48 + trail * 0.7, 60);
  SetColour(cr, trim);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, 32, 26);
  cairo_line_to(cr, 34.5, 30);
  cairo_line_to(cr, 32, 34);
  cairo_line_to(cr, 29.5, 30);
  cairo_close_path(cr);
  FillOutlined(cr, glass, {1, 1, 1}, 0.8);

  // Sleeves and hands raised to call the tide.
  for (int side = -1; side <= 1; side += 2) {
    cairo_new_path(cr);
    cairo_move_to(cr, 32 + side * 5, 25);
    cairo_line_to(cr, 32 + side * 14, 32 - flap);
    cairo_line_to(cr, 32 + side * 13, 37 - flap);
    cairo_line_to(cr, 32 + side * 4, 31);
    cairo_close_path(cr);
    FillOutlined(cr, gown, kInk, 1.0);
    cairo_new_path(cr);
    Circle(cr, 32 + side * 14.5, 34 - flap, 1.8);
    SetColour(cr, kSkin);
    cairo_fill(cr);
  }

  // Face and fringe.
  cairo_new_path(cr);
  Circle(cr, 32, 18, 6.2);
  FillOutlined(cr, kSkin, kInk, 1.0);
  cairo_new_path(cr);
  cairo_move_to(cr, 25.5, 18);
  cairo_curve_to(cr, 26, 10, 38, 10, 38.5, 18);
  cairo_line_to(cr, 35, 15);
  cairo_line_to(cr, 32, 17);
  cairo_line_to(cr, 29, 15);
  cairo_close_path(cr);
  FillOutlined(cr, hair, kInk, 0.8);
  SetColour(cr, {0.55, 0.10, 0.45});
  cairo_rectangle(cr, 29.2 + lean, 18.5, 1.6, 2.4);
  cairo_rectangle(cr, 33.2 + lean, 18.5, 1.6, 2.4);
  cairo_fill(cr);
}

namespace {
// --- Familiars: 64 x 64 cells, body 24 across. Lit lanterns hurt; while the player is
// focused they are drawn as pale ghosts that cannot.
void DrawFamiliar(cairo_t* cr, bool harmless) {
  const Rgb core = harmless ? Rgb{0.70, 0.85, 1.00} : Rgb{1.00, 0.45, 0.20};
  const Rgb rim = harmless ? Rgb{0.35, 0.55, 0.90} : Rgb{0.75, 0.05, 0.15};
  const double alpha = harmless ? 0.45 : 1.0;
  // Fins.
  for (int i = 0; i < 4; ++i) {
    cairo_save(cr);
    cairo_translate(cr, 32, 32);
    cairo_rotate(cr, kPi / 4 + i * kPi / 2);
    cairo_new_path(cr);
    cairo_move_to(cr, 8, -4.5);
    cairo_line_to(cr, 22, 0);
    cairo_line_to(cr, 8, 4.5);
    cairo_close_path(cr);
    cairo_restore(cr);
    FillOutlined(cr, Lighter(core, 0.3), rim, 1.0, alpha);
  }
  cairo_pattern_t* body = cairo_pattern_create_radial(29, 29, 1, 32, 32, 12);
  AddStop(body, 0.0, {1, 1, 1}, alpha);
  AddStop(body, 0.45, core, alpha);
  AddStop(body, 1.0, rim, alpha);
  cairo_new_path(cr);
  Circle(cr, 32, 32, 12);
  SetColour(cr, harmless ? rim : kInk, alpha);
  cairo_set_line_width(cr, 2.0);
  cairo_stroke_preserve(cr);
  cairo_set_source(cr, body);
  cairo_fill(cr);
  cairo_pattern_destroy(body);
  if (harmless) {
    // A dashed ring says "passes through you".
    const double dash[] = {3.0, 3.0};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_new_path(cr);
    Circle(cr, 32, 32, 15);
    SetColour(cr, {0.8, 0.9, 1.0}, 0.7);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
  }
}
}  // namespace

void MakePlayerSheet(const std::string& folder) {
  Canvas sheet(488, 144);
  cairo_t* cr = sheet.cr();
  const int leanOfRow[3] = {0, -1, 1};
  for (int row = 0; row < 3; ++row) {
    for (int frame = 0; frame < 3; ++frame) {
      InCell(cr, frame * 32, row * 48, 32, 48, [&] { DrawPlayer(cr, leanOfRow[row], frame - 1); });
    }
  }
  InCell(cr, 480, 0, 8, 8, [&] { DrawHitMarker(cr); });
  sheet.SaveTga(folder + "/player.tga");
}

void MakeBossSheet(const std::string& folder) {
  Canvas sheet(960, 768);
  cairo_t* cr = sheet.cr();
  const int leanOfRow[3] = {0, -1, 1};
  for (int row = 0; row < 3; ++row) {
    for (int frame = 0; frame < 3; ++frame) {
      InCell(cr, frame * 64, row * 64, 64, 64,
             [&] { DrawBossFigure(cr, leanOfRow[row], frame - 1); });
    }
  }
  sheet.SaveTga(folder + "/boss.tga");
}

void MakeFamiliarSheet(const std::string& folder) {
  Canvas sheet(1088, 512);
  cairo_t* cr = sheet.cr();
  InCell(cr, 128, 384, 64, 64, [&] { DrawFamiliar(cr, true); });
  InCell(cr, 128, 448, 64, 64, [&] { DrawFamiliar(cr, false); });
  sheet.SaveTga(folder + "/zako.tga");
}
