// The script of the one stage: music, the boss's entry, the hold, the fade, the title.
#pragma once

struct GameContext;

class Stage {
 public:
  Stage();
  virtual ~Stage();

  void Update(GameContext& game);

  int stageTime = 0;
};
