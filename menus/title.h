// The title picture; the focus button starts a game.
#pragma once

#include "platform/platform.h"

struct GameContext;

class Title {
 public:
  Title();
  virtual ~Title();

  void Update(GameContext& game);

  ImageHandle titlePicture = -1;
};
