// The title picture, and over it the hints for the player's own keys; the focus button starts a
// game, the options button opens the options.
#pragma once

#include "menus/key_hints.h"
#include "platform/platform.h"

struct GameContext;

class Title {
 public:
  Title();
  virtual ~Title();

  void Update(GameContext& game);
  void Draw(GameContext& game);

  ImageHandle titlePicture = -1;
  FontHandle promptFont = -1;
  FontHandle hintFont = -1;

 private:
  TitleHints hints_ = {};
};
