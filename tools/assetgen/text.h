// Text set with pango onto a cairo surface: a filled face with an optional outline.
#pragma once

#include <cairo.h>

#include "tools/assetgen/canvas.h"

enum class Align { Left, Centre, Right };

struct TextStyle {
  const char* font = "DejaVu Sans Bold 12px";  // a pango font description
  Rgb fill{1, 1, 1};
  double fillAlpha = 1.0;
  Rgb outline{0, 0, 0};
  double outlineWidth = 0.0;  // 0: no outline
  double outlineAlpha = 1.0;
  Align align = Align::Left;
  double letterSpacing = 0.0;  // extra pixels between letters
  bool baseline = false;       // y is the baseline instead of the ink box's middle
};

struct TextSize {
  double width, height;
};

// Sets `text` (UTF-8) so that its ink box lies with its left, centre or right edge at x and
// its vertical centre (or, with style.baseline, its baseline) at y. Returns the size of the ink
// box.
TextSize DrawText(cairo_t* cr, const char* text, double x, double y, const TextStyle& style);
// The same text's ink size without drawing it.
TextSize MeasureText(cairo_t* cr, const char* text, const TextStyle& style);
// Fills the text's outline with the current source (for gradient-filled headings).
void TextPath(cairo_t* cr, const char* text, double x, double y, const TextStyle& style);
