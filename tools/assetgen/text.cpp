/*
 * Text is laid out by pango, then turned into a cairo path that is filled or stroked like any
 * other shape. The three public functions build a fresh layout through Make; the two that place
 * text then pass it to MoveToOrigin, which converts the requested anchor into pango's top-left
 * origin.
 */
#include "tools/assetgen/text.h"

#include <pango/pangocairo.h>

namespace {
// Owns one reference to the pango layout and drops it on destruction. `ink` is in whole pixels,
// relative to the layout's origin.
struct Layout {
  PangoLayout* layout;
  PangoRectangle ink;
  ~Layout() { g_object_unref(layout); }
};

Layout Make(cairo_t* cr, const char* text, const TextStyle& style) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  // Fixed rendering options, so every build draws identical pixels.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
  cairo_font_options_destroy(options);
  // Pango must be told that its context changed, or the layout may keep results from the old font
  // options.
  pango_layout_context_changed(layout);

  PangoFontDescription* font = pango_font_description_from_string(style.font);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  if (style.letterSpacing != 0.0) {
    PangoAttrList* attributes = pango_attr_list_new();
    // Pango counts in 1/1024 pixel, so a spacing of 1.5 becomes 1536.
    pango_attr_list_insert(attributes, pango_attr_letter_spacing_new(
                                           static_cast<int>(style.letterSpacing * PANGO_SCALE)));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
  }
  pango_layout_set_text(layout, text, -1);
  Layout result{layout, {}};
  pango_layout_get_pixel_extents(layout, &result.ink, nullptr);
  return result;
}

void MoveToOrigin(cairo_t* cr, const Layout& l, double x, double y, const TextStyle& style) {
  double left = x;
  if (style.align == Align::Centre) left = x - l.ink.width / 2.0;
  if (style.align == Align::Right) left = x - l.ink.width;
  // Subtracting the ink offset puts the visible glyphs, not the line box, at the anchor: with y
  // 50, ink.y 4 and height 10, top is 41 and the ink spans 45 to 55.
  const double top =
      style.baseline ? y - pango_layout_get_baseline(l.layout) / static_cast<double>(PANGO_SCALE)
                     : y - l.ink.height / 2.0 - l.ink.y;
  cairo_move_to(cr, left - l.ink.x, top);
}
}  // namespace

TextSize MeasureText(cairo_t* cr, const char* text, const TextStyle& style) {
  Layout l = Make(cr, text, style);
  return {static_cast<double>(l.ink.width), static_cast<double>(l.ink.height)};
}

// Only appends the glyph outlines to the current path; painting them is left to the caller.
void TextPath(cairo_t* cr, const char* text, double x, double y, const TextStyle& style) {
  Layout l = Make(cr, text, style);
  MoveToOrigin(cr, l, x, y, style);
  pango_cairo_layout_path(cr, l.layout);
}

TextSize DrawText(cairo_t* cr, const char* text, double x, double y, const TextStyle& style) {
  Layout l = Make(cr, text, style);
  cairo_save(cr);
  // cairo_save does not cover the path, so any path the caller had pending is lost here.
  cairo_new_path(cr);
  MoveToOrigin(cr, l, x, y, style);
  pango_cairo_layout_path(cr, l.layout);
  if (style.outlineWidth > 0) {
    SetColour(cr, style.outline, style.outlineAlpha);
    // A stroke straddles its path and the fill then covers the inner half, so doubling leaves
    // outlineWidth visible outside.
    cairo_set_line_width(cr, style.outlineWidth * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
  }
  SetColour(cr, style.fill, style.fillAlpha);
  cairo_fill(cr);
  cairo_restore(cr);
  return {static_cast<double>(l.ink.width), static_cast<double>(l.ink.height)};
}
