// The boss: its entry, the five spells in a row, its glides, its death and its drawing.
#pragma once

#include "platform/platform.h"

struct GameContext;

constexpr int kBossCells = 180;
constexpr int kAttackScratch = 2048;

class Boss {
 public:
  explicit Boss(GameContext& game);
  virtual ~Boss();

  void StartBoss(float speed, float angle);
  void BeginSpell(int spellNumber, int hitPoints);
  void MoveBossTo(float x, float y, int frames);
  void ResetToIdle();  // the stage reset's part: absent, invulnerable, no spell

  void Update(GameContext& game);
  void Draw(GameContext& game);

  // The attacks' memory between frames, laid out in attackScratch.
  int& sharedAngle() { return attackScratch[0]; }
  int* slotsA() { return &attackScratch[16]; }  // 48 bullet slots
  int* slotsB() { return &attackScratch[64]; }  // 24 bullet slots

  ImageHandle cellImages[kBossCells];
  ImageHandle flashImage = -1;
  ImageHandle circleImage = -1;
  float x = 0, y = 0;
  float speed = 0;
  float angle = 0;
  int moveFrames = 0;
  int animFrame = 0;
  int attackFrame = 0;
  int size = 32;
  int hitPoints = 0;
  int maxHitPoints = 1000;
  int active = 0;
  int deathFrame = 0;
  int streakAngle = 0;
  unsigned char noMiss = 0;
  int animStep = 1;
  int attackIndex = 0;
  float timer = 0;
  float previousTimer = 0;
  int spellActive = 0;
  int spellNumber = 0;
  int cutInTimer = 0;
  int invulnerable = 1;
  int attacksLeft = 0;
  int attackScratch[kAttackScratch] = {};

  // The state a run depends on, named once beside the data: DigestedFields in the order the
  // state digest hashes them (replay/state_digest.cpp), CarriedFields in the order a kept run
  // carries what a new game does not reset (replay/replay_keeper.cpp), OtherFields every member
  // in neither. A test holds every member to one of the three.
  template <class Visit>
  void DigestedFields(Visit&& visit) const {
    visit(active), visit(x), visit(y), visit(speed), visit(angle), visit(moveFrames);
    visit(attackIndex), visit(attackFrame), visit(hitPoints), visit(maxHitPoints);
    visit(deathFrame), visit(streakAngle), visit(noMiss), visit(timer), visit(spellActive);
    visit(spellNumber), visit(cutInTimer), visit(invulnerable), visit(attacksLeft);
    for (const int& value : attackScratch) visit(value);
  }
  // The attacks' scratch is carried too, after these, up to its last value in use.
  template <class Visit>
  void CarriedFields(Visit&& visit) {
    visit(x), visit(y), visit(speed), visit(angle), visit(moveFrames), visit(animFrame);
    visit(attackFrame), visit(size), visit(hitPoints), visit(maxHitPoints), visit(active);
    visit(deathFrame), visit(streakAngle), visit(noMiss), visit(animStep), visit(attackIndex);
    visit(timer), visit(previousTimer), visit(spellActive), visit(spellNumber);
    visit(cutInTimer), visit(invulnerable), visit(attacksLeft);
  }
  // The pictures, and the game she reaches the others through.
  template <class Visit>
  void OtherFields(Visit&& visit) const {
    visit(cellImages), visit(flashImage), visit(circleImage), visit(game_);
  }

 private:
  void EndAttack();

  GameContext* game_;
};
