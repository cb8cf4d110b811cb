// Spell practice: a game that begins at one chosen spell, with the stage's usual opening (the
// stage music, the boss's entry glide) and the full lives of a new game, and that returns to
// the title when that spell ends, showing for a few seconds whether it was captured. The same
// watch over the boss keeps the spell history of full fights and of practice.
//
// It reaches the rest of the game through the scene machine alone: WatchBoss runs in every update
// of play between the stage and the boss, Update after every update, Draw after every draw;
// Start begins a game as the title does.
#pragma once

struct GameContext;

class Practice {
 public:
  explicit Practice(GameContext& game);
  virtual ~Practice();

  // A new game at spell 1..5, as the title starts one.
  void Start(GameContext& game, int spellNumber);
  // Right before the boss's update: the boss is about to do what its state says, so a spell's
  // end is known here, with how it ends.
  void WatchBoss(GameContext& game);
  void Update(GameContext& game);
  void Draw(GameContext& game);

  static constexpr int kResultFrames = 180;  // three seconds

  int spell = 0;          // the spell practised, 1..5; 0 outside practice
  bool ended = false;     // the practised spell is over; the result shows, then the title
  int resultFrames = 0;   // frames left of the result on screen
  int resultSpell = 0;    // the spell the result speaks of
  bool captured = false;  // the result: captured or not
  // Every capture, full fights and practice alike: the count and the last spell captured.
  int captures = 0;
  int lastCaptured = 0;

 private:
  void ShowResult(int spellNumber, bool wasCaptured);

  int tracked_ = 0;  // the spell whose try was counted and whose end is awaited, or 0
  bool trackedInPractice_ = false;
};
