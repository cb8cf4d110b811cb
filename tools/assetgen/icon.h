// The program's icon, for the desktop's menus and launchers: one drawing in vectors, written at
// any size as a PNG and as a scalable SVG.
#pragma once

#include <cairo.h>

#include <string>

// Draws the icon into the size x size square at the origin.
void DrawIcon(cairo_t* cr, double size);

// FOLDER/kelvaro.png, `size` pixels square (16..1024).
void MakeIcon(const std::string& folder, int size);

// FOLDER/kelvaro.svg.
void MakeScalableIcon(const std::string& folder);
