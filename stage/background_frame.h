// The frame around the play field and the head-up display drawn on it and inside the field.
#pragma once

#include "platform/platform.h"

struct GameContext;

class BackgroundFrame {
 public:
  explicit BackgroundFrame(GameContext& game);
  virtual ~BackgroundFrame();

  void Draw(GameContext& game);

  ImageHandle frameImage = -1;
  ImageHandle spellNameStrips[256];
  ImageHandle glyphs[78];
  ImageHandle lifeIcon = -1;
  ImageHandle spellNameLine = -1;
  ImageHandle bossNameStrips[16];
  ImageHandle enemyMarker = -1;
  ImageHandle cutInBand = -1;

 private:
  void DrawSpell(GameContext& game);  // cut-in band, spell name, damage counter, timer
  void DrawPanel(GameContext& game);  // the frame picture and the right-hand panel
};
