/*
 * Wraps the portable trigonometry in float results for motion and aiming, and lays out numbers and
 * centred text for drawing.
 */
#include "core/helpers.h"

#include <cmath>
#include <cstring>

#include "core/portable_math.h"

float CosF(float radians) { return static_cast<float>(PortableCos(static_cast<double>(radians))); }
float SinF(float radians) { return static_cast<float>(PortableSin(static_cast<double>(radians))); }

float AimDegrees(float x, float y, float targetX, float targetY) {
  return static_cast<float>(
      PortableAtan2(static_cast<double>(targetY) - y, static_cast<double>(targetX) - x) * 180.0 /
      kPi);
}

bool CirclesOverlap(int r1, int r2, float x1, float y1, float x2, float y2) {
  // Squares are compared, so no root is needed. Radii 2 and 3 with centres 3 and 4 pixels apart on
  // the axes give 25 > 25: no overlap.
  long long sum = static_cast<long long>(r1) + r2;
  double dx = static_cast<double>(x2) - x1;
  double dy = static_cast<double>(y2) - y1;
  return static_cast<double>(sum * sum) > dx * dx + dy * dy;
}

void DrawNumber(int digits, int x, int y, unsigned int value, const ImageHandle* digitImages) {
  if (digits < 1) return;
  // A value too large for the places shows as all nines rather than reading past the images.
  unsigned long long shown = value;
  unsigned long long limit = 1;
  // Stops at the first power of ten above the value, so a large digit count cannot overflow it.
  // Three digits with 1234 end at 1000, and 999 is shown.
  for (int k = 0; k < digits && limit <= shown; ++k) limit *= 10;
  if (shown >= limit) shown = limit - 1;
  for (int k = 0; k < digits; ++k) {
    int exponent = digits - 1 - k;
    unsigned long long place = 1;
    for (int e = 0; e < exponent && place <= shown; ++e) place *= 10;
    // A place beyond the value gives a leading zero: 42 in five digits draws 00042. The array
    // needs images for 0 to 9.
    unsigned int digit =
        place > shown && exponent > 0 ? 0 : static_cast<unsigned int>(shown / place % 10);
    DrawImage(x + 12 * k, y, digitImages[digit], 1);
  }
}

void DrawCentredText(const char* text, FontHandle font, int y, uint32_t colour, uint32_t edge) {
  int width = MeasureTextWithFont(text, static_cast<int>(std::strlen(text)), font);
  DrawTextWithFont(kCanvasWidth / 2 - width / 2, y, text, colour, font, edge);
}
