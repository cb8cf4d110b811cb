// A sprite copied into the 640 x 480 canvas in memory at its own size, unturned (mirrored at
// most): backgrounds, panels, the boss, text boxes. It blends as a turned sprite does, and
// equals one drawn by the rotated-sprite loop at scale 1, angle 0, nearest sampling.
#pragma once

#include "platform/canvas/rotated_sprite.h"

struct PlainPlacement {
  int x = 0, y = 0;  // where the sprite's top-left corner lands
  SpriteBlend blend = SpriteBlend::Alpha;
  int opacity = 255;        // scales the sprite's own alpha (the whole sprite if opaque)
  bool transparent = true;  // false: the sprite's alpha is ignored
  bool mirrored = false;    // read from the right edge leftwards
};

void DrawPlainSprite(const CanvasPixels& canvas, const SpriteSheetPart& sprite,
                     const PlainPlacement& place);
