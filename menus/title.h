// The title picture; the focus button starts a game, the options button opens the options.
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
