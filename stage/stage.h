// The script of the one stage: music, the boss's entry, the hold, the fade, the title.
#pragma once

struct GameContext;

class Stage {
 public:
  Stage();
  virtual ~Stage();

  void Update(GameContext& game);
  // Spell practice's short opening, right after a stage reset: the music at once and the clock
  // at the boss's entry, so that the next update brings the boss in. Returns the updates left
  // out.
  int SkipWaitBeforeEntry(GameContext& game);

  int stageTime = 0;

  // The state a run depends on, named once beside the data: DigestedFields in the order the
  // state digest hashes them (replay/state_digest.cpp); OtherFields every member it leaves out.
  // A test holds every member to one of the two.
  template <class Visit>
  void DigestedFields(Visit&& visit) const {
    visit(stageTime);
  }
  template <class Visit>
  void OtherFields(Visit&&) const {}
};
