// The still picture behind the play field.
#pragma once

#include "platform/platform.h"

struct GameContext;

class Background {
 public:
  explicit Background(GameContext& game);
  virtual ~Background();

  void LoadBackground();
  void Update(GameContext& game);
  void Draw(GameContext& game);

  ImageHandle backImage = -1;
};
