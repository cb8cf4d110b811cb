// The large pictures: back1.tga (the play field's backdrop), title.tga and loading.tga. All
// share one scene: a moonlit night sea where the tide witch Veyla rises.
#include <cmath>

#include "tools/assetgen/canvas.h"
#include "tools/assetgen/random.h"
#include "tools/assetgen/sheets.h"
#include "tools/assetgen/text.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr Rgb kNavy{0.04, 0.06, 0.16};
constexpr Rgb kTeal{0.35, 0.90, 0.95};
constexpr Rgb kMoon{1.00, 0.95, 0.80};

// Only adds to the path, so the caller sets a colour and fills. The new sub-path keeps cairo from
// joining the arc to the last point with a stray line.
void Circle(cairo_t* cr, double x, double y, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
}

// Sky, stars, moon and sea with the moon's broken reflection, filling w x h.
void NightSea(cairo_t* cr, double w, double h, double horizon, double moonX, double moonY,
              double moonR, uint32_t seed) {
  // Layers go down from back to front: sky, stars, halo, moon, then the sea, whose opaque fill
  // covers whatever reached below the horizon. They all draw on this one random stream, so an
  // extra or missing draw in one loop shifts everything random that follows it.
  Random random(seed);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, horizon);
  AddStop(sky, 0, {0.02, 0.02, 0.09});
  AddStop(sky, 0.7, {0.10, 0.07, 0.25});
  AddStop(sky, 1, {0.28, 0.16, 0.40});
  cairo_set_source(cr, sky);
  cairo_rectangle(cr, 0, 0, w, horizon);
  cairo_fill(cr);
  cairo_pattern_destroy(sky);

  for (int i = 0; i < 260; ++i) {
    const double x = random.Range(0, w);
    const double y = random.Range(0, horizon - 6);
    // About one star in ten is a large one. Either branch takes a single further number, so the
    // stars after it don't depend on which was chosen.
    const double r = random.Uniform() < 0.9 ? random.Range(0.4, 0.9) : random.Range(1.0, 1.6);
    Circle(cr, x, y, r);
    // Stars dim toward the horizon: the factor is 1 at the top and nears 0.4 at the horizon. With
    // the horizon at 300, a star at y = 150 keeps 0.7 of its drawn opacity.
    SetColour(cr, {0.9, 0.92, 1.0}, random.Range(0.3, 0.9) * (1 - y / horizon * 0.6));
    cairo_fill(cr);
  }

  // The glow starts at the moon's rim and has faded to nothing at four radii. It is filled over
  // the sky rectangle only, and the moon painted next hides its middle.
  cairo_pattern_t* halo = cairo_pattern_create_radial(moonX, moonY, moonR, moonX, moonY, moonR * 4);
  AddStop(halo, 0, {0.85, 0.80, 1.0}, 0.35);
  AddStop(halo, 1, {0.5, 0.4, 0.9}, 0.0);
  cairo_set_source(cr, halo);
  cairo_rectangle(cr, 0, 0, w, horizon);
  cairo_fill(cr);
  cairo_pattern_destroy(halo);
  // The bright centre sits 0.3 of a radius up and to the left of the disc's own, which makes the
  // moon look round. It has to stay inside the disc for the gradient to cover all of it.
  cairo_pattern_t* moon =
      cairo_pattern_create_radial(moonX - moonR * 0.3, moonY - moonR * 0.3, 0, moonX, moonY, moonR);
  AddStop(moon, 0, {1, 1, 0.97});
  AddStop(moon, 1, {0.95, 0.88, 0.70});
  cairo_set_source(cr, moon);
  Circle(cr, moonX, moonY, moonR);
  cairo_fill(cr);
  for (int i = 0; i < 6; ++i) {
    Circle(cr, moonX + random.Range(-0.6, 0.6) * moonR, moonY + random.Range(-0.6, 0.6) * moonR,
           random.Range(0.06, 0.16) * moonR);
    SetColour(cr, {0.85, 0.78, 0.65}, 0.35);
    cairo_fill(cr);
  }

  cairo_pattern_t* sea = cairo_pattern_create_linear(0, horizon, 0, h);
  AddStop(sea, 0, {0.08, 0.10, 0.26});
  AddStop(sea, 1, {0.01, 0.04, 0.10});
  cairo_set_source(cr, sea);
  cairo_rectangle(cr, 0, horizon, w, h - horizon);
  cairo_fill(cr);
  // The reflection: short bright strokes, wider and sparser toward the viewer.
  for (int i = 0; i < 220; ++i) {
    const double t = random.Uniform();
    // Squaring t crowds the strokes near the horizon, as distance would. With the horizon at 300
    // and h at 480, t = 0.5 gives y = 347, a quarter of the way down rather than half; a moon of
    // radius 62 then spreads its strokes up to 105 pixels to either side.
    const double y = horizon + 2 + t * t * (h - horizon);
    const double spread = moonR * (0.6 + t * 2.2);
    const double x = moonX + random.Range(-1, 1) * spread;
    const double len = random.Range(4, 14) * (0.5 + t * 2);
    cairo_rectangle(cr, x - len / 2, y, len, 1 + t * 1.5);
    SetColour(cr, kMoon, random.Range(0.25, 0.7) * (1 - t * 0.5));
    cairo_fill(cr);
  }
  // Swells across the whole sea.
  cairo_set_line_width(cr, 1.0);
  for (int i = 0; i < 140; ++i) {
    // Here t is used unsquared, so the swells lie evenly over the whole depth of the sea, but they
    // still grow longer and more arched toward the viewer.
    const double t = random.Uniform();
    const double y = horizon + 4 + t * (h - horizon);
    // Starting up to 30 pixels left of the picture lets some swells run in across the edge instead
    // of all beginning inside it.
    const double x = random.Range(-30, w);
    const double len = random.Range(20, 60) * (0.5 + t);
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x + len * 0.3, y - 2 - t * 2, x + len * 0.7, y - 2 - t * 2, x + len, y);
    SetColour(cr, kTeal, random.Range(0.08, 0.22));
    cairo_stroke(cr);
  }
}

void Heading(cairo_t* cr, const char* text, double x, double y, const char* font, Rgb top,
             Rgb bottom, double outline) {
  // The text is drawn twice in the same place. The first pass gives the outline with a flat fill
  // and returns the size; the second lays a gradient fill over the letters and leaves the outline
  // showing around them.
  TextStyle style;
  style.font = font;
  style.align = Align::Centre;
  style.outline = {0.08, 0.04, 0.22};
  style.outlineWidth = outline;
  style.fill = bottom;
  const TextSize size = DrawText(cr, text, x, y, style);
  // The gradient takes y as the middle of the text and spans its measured height, so the colours
  // fit any font size: a height of 40 at y = 58 runs from 38 to 78.
  cairo_pattern_t* fill =
      cairo_pattern_create_linear(0, y - size.height / 2, 0, y + size.height / 2);
  AddStop(fill, 0, top);
  AddStop(fill, 1, bottom);
  style.outlineWidth = 0;
  cairo_new_path(cr);
  TextPath(cr, text, x, y, style);
  cairo_set_source(cr, fill);
  cairo_fill(cr);
  cairo_pattern_destroy(fill);
}

// Lays a see-through, nearly black sheet over what is already drawn, so it must come after the
// scene. An alpha of 0.35 leaves 65% of each colour.
void Darken(cairo_t* cr, double w, double h, double alpha) {
  SetColour(cr, {0, 0, 0.03}, alpha);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
}
}  // namespace

void MakeFieldBackground(const std::string& folder) {
  // Looking down into deep water: dark and low in contrast, so bullets of every colour read.
  Canvas sheet(384, 448);
  cairo_t* cr = sheet.cr();
  Random random(0xbac41);
  cairo_pattern_t* water = cairo_pattern_create_linear(0, 0, 0, 448);
  AddStop(water, 0, {0.05, 0.06, 0.16});
  AddStop(water, 0.6, {0.04, 0.09, 0.18});
  AddStop(water, 1, {0.03, 0.12, 0.17});
  cairo_set_source(cr, water);
  cairo_paint(cr);
  cairo_pattern_destroy(water);

  // Light from the moon above, falling in soft columns.
  for (int i = 0; i < 7; ++i) {
    const double x = random.Range(20, 364);
    const double w = random.Range(20, 60);
    // Each column is clear at both edges and brightest in the middle, so it has no hard sides: x =
    // 100 and w = 40 light 60 to 140 with the peak at 100. Where columns overlap, their light
    // builds up.
    cairo_pattern_t* ray = cairo_pattern_create_linear(x - w, 0, x + w, 0);
    AddStop(ray, 0, kTeal, 0);
    AddStop(ray, 0.5, kTeal, random.Range(0.03, 0.06));
    AddStop(ray, 1, kTeal, 0);
    cairo_set_source(cr, ray);
    cairo_rectangle(cr, x - w, 0, 2 * w, 448);
    cairo_fill(cr);
    cairo_pattern_destroy(ray);
  }
  // Caustic ripples.
  cairo_set_line_width(cr, 1.2);
  for (int i = 0; i < 90; ++i) {
    const double cx = random.Range(0, 384);
    const double cy = random.Range(0, 448);
    const double r = random.Range(10, 40);
    // The flattening applies only while the arc is added to the path. Cairo keeps the path through
    // the restore, so the stroke below is made with an unsquashed pen and the line is equally
    // thick all round the ellipse.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 1, random.Range(0.35, 0.6));
    cairo_new_path(cr);
    // The two angles may come in either order: cairo adds full turns to the end angle until it is
    // past the start. From 5 to 1 radians, the arc runs on to about 7.28.
    cairo_arc(cr, 0, 0, r, random.Range(0, 2 * kPi), random.Range(0, 2 * kPi));
    cairo_restore(cr);
    SetColour(cr, {0.45, 0.75, 0.95}, random.Range(0.04, 0.10));
    cairo_stroke(cr);
  }
  // Sunken sea-glass, barely there.
  for (int i = 0; i < 24; ++i) {
    const double cx = random.Range(0, 384);
    const double cy = random.Range(0, 448);
    const double r = random.Range(4, 12);
    // Half a turn covers every slant, because the shard looks the same when turned by 180 degrees.
    const double a = random.Range(0, kPi);
    cairo_new_path(cr);
    for (int v = 0; v < 4; ++v) {
      const double va = a + v * kPi / 2;
      // Corners alternate between the full radius and 0.45 of it, which makes a narrow diamond: r
      // = 10 gives one 20 long and 9 across.
      const double vr = r * (v % 2 == 0 ? 1.0 : 0.45);
      cairo_line_to(cr, cx + std::cos(va) * vr, cy + std::sin(va) * vr);
    }
    cairo_close_path(cr);
    SetColour(cr, {0.55, 0.45, 0.95}, random.Range(0.06, 0.12));
    cairo_fill(cr);
  }
  sheet.SaveTga(folder + "/back1.tga");
}

void MakeTitlePicture(const std::string& folder) {
  Canvas sheet(640, 480);
  cairo_t* cr = sheet.cr();
  NightSea(cr, 640, 480, 300, 500, 205, 62, 0x7171e);

  // Veyla before the moon, large, rising out of the sea.
  cairo_save(cr);
  // Puts the figure's origin at (404, 105). At three times its size, the figure's own point (32,
  // 33.3) then falls on the moon's centre at (500, 205), so moving the moon means changing these
  // numbers as well. The restore afterwards keeps the scale off the headings.
  cairo_translate(cr, 500 - 96, 205 - 100);
  cairo_scale(cr, 3.0, 3.0);
  DrawBossFigure(cr, 0, 1);
  cairo_restore(cr);

  Heading(cr, "Kelvaro \uFF5E Omrisel.", 320, 58, "DejaVu Serif Bold Italic 44px", {1, 1, 1},
          {0.60, 0.85, 1.0}, 3);
  TextStyle sub;
  sub.font = "DejaVu Serif Italic 15px";
  sub.fill = {0.85, 0.88, 1.0};
  sub.outline = kNavy;
  sub.outlineWidth = 1.5;
  DrawText(cr, "the tide witch rises where the moon drowns", 70, 104, sub);

  // A dark ribbon for the prompt, so that it reads over the bright reflection; the game writes
  // the prompt and the key hints itself, naming the player's own keys.
  cairo_pattern_t* ribbon = cairo_pattern_create_linear(120, 0, 520, 0);
  // The ribbon is at full strength from x = 200 to 440 and fades out over the 80 pixels at each
  // end. It is centred on 320, the middle of the picture.
  AddStop(ribbon, 0, kNavy, 0);
  AddStop(ribbon, 0.2, kNavy, 0.75);
  AddStop(ribbon, 0.8, kNavy, 0.75);
  AddStop(ribbon, 1, kNavy, 0);
  cairo_set_source(cr, ribbon);
  cairo_rectangle(cr, 120, 386, 400, 36);
  cairo_fill(cr);
  cairo_pattern_destroy(ribbon);
  sheet.SaveTga(folder + "/title.tga");
}

void MakeLoadingSheet(const std::string& folder) {
  Canvas sheet(896, 480);
  cairo_t* cr = sheet.cr();
  // (0, 0) 640 x 480: the scene at dusk-dark, for the moment the game loads.
  InCell(cr, 0, 0, 640, 480, [&] {
    NightSea(cr, 640, 480, 330, 180, 200, 40, 0x10ad);
    // Comes last in the cell so that it dims moon, stars and sea alike; the other cells keep their
    // full brightness.
    Darken(cr, 640, 480, 0.35);
  });
  // (640, 0) 256 x 192: the logo, drawn at (400, 0); only its left 240 pixels are on screen
  // and the loading bar covers its top 128, so it keeps to the lower left.
  InCell(cr, 640, 0, 256, 192, [&] {
    // The crescent is cut out in a separate group, because CLEAR erases whatever is under it.
    // Without the group it would punch a hole in the sheet itself rather than in the moon alone.
    cairo_push_group(cr);
    Circle(cr, 36, 158, 22);
    SetColour(cr, kMoon);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    // The bite is shifted right and up, which leaves a crescent open at the upper right and about
    // 15 pixels thick at the lower left. The moon's top edge is at y = 136, just below the part
    // the loading bar covers.
    Circle(cr, 46, 152, 19);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    Heading(cr, "Kelvaro", 138, 152, "DejaVu Serif Bold Italic 36px", {1, 1, 1}, {0.60, 0.85, 1.0},
            2.5);
    TextStyle sub;
    sub.font = "DejaVu Serif Italic 14px";
    sub.fill = kTeal;
    sub.outline = kNavy;
    sub.outlineWidth = 1.5;
    sub.align = Align::Centre;
    DrawText(cr, "\uFF5E Omrisel.", 150, 180, sub);
  });
  // (640, 192) 256 x 64: "now loading", drawn at (390, 64) at half opacity.
  InCell(cr, 640, 192, 256, 64, [&] {
    TextStyle style;
    style.font = "DejaVu Serif Bold Italic 20px";
    style.fill = {1, 1, 1};
    style.outline = kNavy;
    style.outlineWidth = 2;
    DrawText(cr, "Now Loading...", 16, 20, style);
    // The gradient has the same ends as the bar it fills, so the underline fades to nothing
    // exactly at its right end.
    cairo_pattern_t* line = cairo_pattern_create_linear(10, 0, 250, 0);
    AddStop(line, 0, {1, 1, 1}, 1);
    AddStop(line, 1, kTeal, 0);
    cairo_set_source(cr, line);
    cairo_rectangle(cr, 10, 38, 240, 2);
    cairo_fill(cr);
    cairo_pattern_destroy(line);
  });
  sheet.SaveTga(folder + "/loading.tga");
}
