// Sine, cosine and arc tangent that give the same bits in every build of the game. The
// desktop's C library and the browser's round some results differently in the last bit, and a
// recorded run must play out identically on both, so the game uses one implementation (musl's,
// in third_party/musl-math) everywhere. Square roots need nothing of the sort: IEEE arithmetic
// rounds them exactly on every machine.
#pragma once

extern "C" {
double kelvaro_musl_sin(double x);
double kelvaro_musl_cos(double x);
double kelvaro_musl_atan2(double y, double x);
}

inline double PortableSin(double radians) { return kelvaro_musl_sin(radians); }
inline double PortableCos(double radians) { return kelvaro_musl_cos(radians); }
inline double PortableAtan2(double y, double x) { return kelvaro_musl_atan2(y, x); }
