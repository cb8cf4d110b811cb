/*
 * Holds a picture in memory as a cairo image surface with its drawing context, and exports it as
 * TGA or PNG. Callers paint through the context, and the save methods flush and read the same
 * surface, so drawing comes before saving. Saving leaves the picture as it was. A surface that
 * cannot be created or a file that cannot be written throws std::runtime_error. The free functions
 * blend colours and pass them to cairo.
 */
#include "tools/assetgen/canvas.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot create a drawing surface");
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void Canvas::SaveTga(const std::string& path) const {
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);

  std::vector<uint8_t> bytes(18 + static_cast<size_t>(width_) * height_ * 4);
  bytes[2] = 2;  // uncompressed true colour
  // Sizes are stored as 16 bits, low byte first: a width of 960 becomes 192, then 3 (3 * 256 +
  // 192).
  bytes[12] = static_cast<uint8_t>(width_ & 255);
  bytes[13] = static_cast<uint8_t>(width_ >> 8);
  bytes[14] = static_cast<uint8_t>(height_ & 255);
  bytes[15] = static_cast<uint8_t>(height_ >> 8);
  bytes[16] = 32;
  bytes[17] = 0x28;  // 8 alpha bits, rows stored top to bottom
  size_t out = 18;
  for (int y = 0; y < height_; ++y) {
    // Rows are found by stride, since cairo may pad them beyond width_ * 4 bytes.
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < width_; ++x) {
      const uint32_t pixel = row[x];
      const uint32_t a = pixel >> 24;
      // Cairo keeps colour premultiplied by alpha; the file wants it straight.
      auto straight = [a](uint32_t c) -> uint8_t {
        if (a == 0) return 0;
        // Adding a / 2 rounds to the nearest value: c = 64 with a = 128 gives (16320 + 64) / 128 =
        // 128.
        return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
      };
      bytes[out++] = straight(pixel & 255);
      bytes[out++] = straight((pixel >> 8) & 255);
      bytes[out++] = straight((pixel >> 16) & 255);
      bytes[out++] = static_cast<uint8_t>(a);
    }
  }
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream in a failed state, so this test covers it too.
  if (!file) throw std::runtime_error("cannot write " + path);
}

void Canvas::SavePng(const std::string& path) const {
  cairo_surface_flush(surface_);
  if (cairo_surface_write_to_png(surface_, path.c_str()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + path);
}

Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Lighter(Rgb c, double t) { return Mix(c, {1, 1, 1}, t); }
// t is the share taken away: 0.75 turns a channel of 1.00 into 0.25.
Rgb Darker(Rgb c, double t) { return Mix(c, {0, 0, 0}, t); }
void SetColour(cairo_t* cr, Rgb c, double alpha) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}
void AddStop(cairo_pattern_t* pattern, double offset, Rgb c, double alpha) {
  cairo_pattern_add_color_stop_rgba(pattern, offset, c.r, c.g, c.b, alpha);
}
