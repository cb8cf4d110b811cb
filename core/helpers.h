// Small math and drawing helpers that several classes share.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr double kPi = 3.14159265358979323846;

float CosF(float radians);
float SinF(float radians);
// Degrees to radians, rounded to float as the game's motion does.
inline float ToRadians(float degrees) { return static_cast<float>(degrees / 180.0 * kPi); }
// The direction from (x, y) toward (targetX, targetY), in degrees.
float AimDegrees(float x, float y, float targetX, float targetY);
// True when the circles overlap strictly: touching circles do not.
bool CirclesOverlap(int r1, int r2, float x1, float y1, float x2, float y2);
// `value` zero-padded to `digits` places, 12 pixels a digit; values too large for the places
// show as the largest value they can hold.
void DrawNumber(int digits, int x, int y, unsigned int value, const ImageHandle* digitImages);
// Centred on the canvas, with the font's edge in `edge` where the font has one.
void DrawCentredText(const char* text, FontHandle font, int y, uint32_t colour, uint32_t edge = 0);
