// The game's icon, for the desktop's menus and launchers.
#pragma once

#include <cairo.h>

#include <string>

// The hicolor sizes the icon is written in, smallest first.
inline constexpr int kIconSizeCount = 8;
extern const int kIconSizes[kIconSizeCount];

// Draws the icon into the size x size square at the origin.
void DrawIcon(cairo_t* cr, double size);

// Writes FOLDER/kelvaro-<size>.png for every size and FOLDER/kelvaro.svg.
void MakeIcons(const std::string& folder);
