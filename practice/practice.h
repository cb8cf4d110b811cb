// Spell practice: a game that begins at one chosen spell, with the stage's usual opening (the
// stage music, the boss's entry glide) or, if the player asks for it, without the wait before
// the entry, and with the full lives of a new game. When that spell ends the field runs on for
// a second, then stands still under the result: the spell, captured or not, the time, grazes
// and lives lost, the practice history so far, and a menu to retry, go back to the practice
// list or to the title. The same watch over the boss keeps the spell history of full fights
// and of practice.
//
// It reaches the rest of the game through the scene machine alone: GameStarted runs at every
// new game and restart, WatchBoss in every update of play between the stage and the boss,
// Update after every update, Draw after every draw; Start begins a game as the title does.
#pragma once

#include "platform/platform.h"
#include "profile/spell_history.h"

struct GameContext;

class Practice {
 public:
  // The result's menu, in its order; Retry is chosen when it opens.
  enum Choice { ChoiceRetry, ChoiceBackToList, ChoiceTitle, kChoices };

  // The field runs on this long after the spell's end (the boss glides home in 50 updates, a
  // key tapped at the end is not taken for a choice); then the result and its menu show.
  static constexpr int kSettleFrames = 60;
  // A try given up from a menu shows on the title this long.
  static constexpr int kGivenUpFrames = 180;

  // The result panel: across the lower field, clear of the boss at home (its picture ends at
  // y 160) and of the HUD along the field's top.
  static constexpr int kPanelLeft = 144, kPanelTop = 196, kPanelRight = 496, kPanelBottom = 452;

  // What one try came to.
  struct Result {
    int spell = 0;  // 1..5
    bool captured = false;
    int frames = 0;     // updates of play from the spell's first to the one that ended it
    int grazes = 0;     // grazes during the spell
    int livesLost = 0;  // lives lost during the spell
    int tries = 0;      // the spell's practice history, this try included
    int captures = 0;
  };

  explicit Practice(GameContext& game);
  virtual ~Practice();

  // A new game at spell 1..5, as the title starts one.
  void Start(GameContext& game, int spellNumber);
  // Right after a new game or a restart reset the stage.
  void GameStarted(GameContext& game);
  // Right before the boss's update: the boss is about to do what its state says, so a spell's
  // end is known here, with how it ends.
  void WatchBoss(GameContext& game);
  void Update(GameContext& game);
  void Draw(GameContext& game);

  int spell = 0;         // the spell practised, 1..5; 0 outside practice
  bool ended = false;    // the practised spell is over: the field settles, then the result
  int settleFrames = 0;  // updates left before the result's menu opens
  int cursor = 0;        // the result menu's choice
  int resultFrames = 0;  // frames left of a given-up try's result on the title
  Result result;         // the last try's
  // Every capture, full fights and practice alike: the count and the last spell captured.
  int captures = 0;
  int lastCaptured = 0;

  // The state a run depends on, named once beside the data: DigestedFields in the order the
  // state digest hashes them while a spell is practised (replay/state_digest.cpp); OtherFields every member it leaves out.
  // A test holds every member to one of the two.
  template <class Visit>
  void DigestedFields(Visit&& visit) const {
    visit(spell), visit(ended), visit(resultFrames), visit(settleFrames), visit(cursor);
  }
  // The last result and the tries' counting, which the spell history keeps; the pictures.
  template <class Visit>
  void OtherFields(Visit&& visit) const {
    visit(result), visit(captures), visit(lastCaptured), visit(tracked_);
    visit(trackedInPractice_), visit(tryFrames_), visit(grazesAtStart_), visit(livesLost_);
    visit(lastLives_), visit(smallFont_), visit(spellNames_), visit(nameLine_);
  }

 private:
  void EndTry(GameContext& game, bool captured);
  void UpdateMenu(GameContext& game);
  void DrawResult(GameContext& game);
  void DrawGivenUp(GameContext& game);

  int tracked_ = 0;  // the spell whose try was counted and whose end is awaited, or 0
  bool trackedInPractice_ = false;
  int tryFrames_ = 0;  // updates of play since the tracked spell began, that one included
  int grazesAtStart_ = 0;
  int livesLost_ = 0;
  int lastLives_ = 0;
  FontHandle smallFont_ = -1;
  ImageHandle spellNames_[kSpells] = {-1, -1, -1, -1, -1};  // as the HUD shows them
  ImageHandle nameLine_ = -1;                               // the HUD's line under a name
};
