// A cairo drawing surface the size of one sheet, saved as a 32-bit TGA with alpha.
#pragma once

#include <cairo.h>

#include <string>

class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Uncompressed true-colour TGA, BGRA, top-left origin, straight (not premultiplied) alpha.
  void SaveTga(const std::string& path) const;
  // 32-bit PNG with alpha, for the pictures the desktop shows (the icon).
  void SavePng(const std::string& path) const;

 private:
  int width_;
  int height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// Runs `draw` with the origin moved to (x, y) and everything clipped to a w x h cell, so a
// sprite can never bleed into its neighbours on a sheet.
template <typename Draw>
void InCell(cairo_t* cr, double x, double y, double w, double h, Draw draw) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  cairo_translate(cr, x, y);
  draw();
  cairo_restore(cr);
}

struct Rgb {
  double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t);
Rgb Lighter(Rgb c, double t);  // towards white
Rgb Darker(Rgb c, double t);   // towards black
void SetColour(cairo_t* cr, Rgb c, double alpha = 1.0);
void AddStop(cairo_pattern_t* pattern, double offset, Rgb c, double alpha = 1.0);
