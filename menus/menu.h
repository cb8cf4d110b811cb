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

  // The state a run depends on, named once beside the data: DigestedFields in the order the
  // state digest hashes them (replay/state_digest.cpp); OtherFields every member it leaves out.
  // A test holds every member to one of the two.
  template <class Visit>
  void DigestedFields(Visit&& visit) const {
    visit(cursor);
  }
  template <class Visit>
  void OtherFields(Visit&&) const {}

 private:
  void MoveCursor(GameContext& game);
  void UpdatePause(GameContext& game);
  void UpdateContinue(GameContext& game);
};
