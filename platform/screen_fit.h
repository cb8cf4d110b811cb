// Where the 640 x 480 picture goes on a screen or in a window, in whole pixels.
#pragma once

#include "platform/display_preferences.h"
#include "platform/platform.h"

constexpr int kPictureWidth = kCanvasWidth;
constexpr int kPictureHeight = kCanvasHeight;

struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The largest whole multiple of 640 x 480 whose window, with its frame (the window manager's
// decorations, `frameWidth` x `frameHeight` in all), fits in the usable area; at least 1.
constexpr int LargestWindowScale(int usableWidth, int usableHeight, int frameWidth,
                                 int frameHeight) {
  int scale = 1;
  while (scale < kMaxWindowScale && kPictureWidth * (scale + 1) + frameWidth <= usableWidth &&
         kPictureHeight * (scale + 1) + frameHeight <= usableHeight) {
    ++scale;
  }
  return scale;
}

// The largest 4:3 rectangle centred in an area: the picture keeps its shape, black bars fill
// the rest.
constexpr ScreenRect Letterbox(int width, int height) {
  ScreenRect rect{0, 0, width, height};
  if (width * 3 > height * 4) {
    rect.w = height * 4 / 3;
    rect.x = (width - rect.w) / 2;
  } else {
    rect.h = width * 3 / 4;
    rect.y = (height - rect.h) / 2;
  }
  return rect;
}

// The whole multiple the picture is drawn at, or 0 if its size is none.
constexpr int WholeMultiple(const ScreenRect& picture) {
  if (picture.w <= 0 || picture.w % kPictureWidth != 0) return 0;
  int scale = picture.w / kPictureWidth;
  return picture.h == kPictureHeight * scale ? scale : 0;
}

// Whole multiples are drawn sharp (each canvas pixel an even square), other sizes smooth.
constexpr bool DrawsSharp(const ScreenRect& picture, ScalingChoice choice) {
  if (choice != ScalingChoice::Automatic) return choice == ScalingChoice::Sharp;
  return WholeMultiple(picture) != 0;
}
