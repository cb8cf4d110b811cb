// The pause menu and the continue prompt, drawn over a stopped game.
#pragma once

struct GameContext;

class Menu {
 public:
  explicit Menu(GameContext& game);
  virtual ~Menu();

  void ResetCursor();
  void Update(GameContext& game);
  void Draw(GameContext& game);

  int cursor = 0;

 private:
  void MoveCursor(GameContext& game);
  void UpdatePause(GameContext& game);
  void UpdateContinue(GameContext& game);
};
