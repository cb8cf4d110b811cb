// The game's icon: the boss, wings spread as on the title picture, on a night-sea tile. One
// drawing in vectors gives every size the desktop asks for and the scalable SVG.
#include "tools/assetgen/icon.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "tools/assetgen/canvas.h"
#include "tools/assetgen/sheets.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

void RoundedSquare(cairo_t* cr, double x, double y, double side, double radius) {
  cairo_new_path(cr);
  cairo_arc(cr, x + side - radius, y + radius, radius, -kPi / 2, 0);
  cairo_arc(cr, x + side - radius, y + side - radius, radius, 0, kPi / 2);
  cairo_arc(cr, x + radius, y + side - radius, radius, kPi / 2, kPi);
  cairo_arc(cr, x + radius, y + radius, radius, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void CheckSurface(cairo_surface_t* surface, const std::string& path) {
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot write " + path);
  }
}
}  // namespace

void DrawIcon(cairo_t* cr, double size) {
  cairo_save(cr);
  cairo_scale(cr, size / 64.0, size / 64.0);

  // The tile: deep water, lighter where the boss stands.
  RoundedSquare(cr, 1, 1, 62, 12);
  cairo_pattern_t* sea = cairo_pattern_create_radial(32, 28, 4, 32, 32, 44);
  AddStop(sea, 0.0, {0.16, 0.20, 0.44});
  AddStop(sea, 1.0, {0.03, 0.04, 0.12});
  cairo_set_source(cr, sea);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(sea);
  SetColour(cr, {0.35, 0.90, 0.95}, 0.85);
  cairo_set_line_width(cr, 2.0);
  cairo_stroke_preserve(cr);
  cairo_clip(cr);

  // The boss herself, a little larger than on her sheet so that she fills the tile.
  cairo_translate(cr, 32, 33);
  cairo_scale(cr, 1.12, 1.12);
  cairo_translate(cr, -32, -32);
  DrawBossFigure(cr, 0, 1);
  cairo_restore(cr);
}

void MakeIcon(const std::string& folder, int size) {
  if (size < 16 || size > 1024) throw std::runtime_error("icon sizes run from 16 to 1024");
  Canvas canvas(size, size);
  DrawIcon(canvas.cr(), size);
  const std::string path = folder + "/kelvaro.png";
  cairo_surface_flush(canvas.surface());
  if (cairo_surface_write_to_png(canvas.surface(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot write " + path);
  }
}

void MakeScalableIcon(const std::string& folder) {
  const std::string path = folder + "/kelvaro.svg";
  cairo_surface_t* svg = cairo_svg_surface_create(path.c_str(), 64, 64);
  CheckSurface(svg, path);
  cairo_svg_surface_restrict_to_version(svg, CAIRO_SVG_VERSION_1_1);
  cairo_t* cr = cairo_create(svg);
  DrawIcon(cr, 64);
  cairo_destroy(cr);
  cairo_surface_finish(svg);
  CheckSurface(svg, path);
  cairo_surface_destroy(svg);
}
