// The character the person steers: movement, contact and graze tests, death and return.
#pragma once

#include "platform/platform.h"

struct GameContext;
struct BulletSlot;
class Input;

constexpr int kGrazeSparks = 16;

// The white particles that a graze throws out, as parallel arrays.
struct GrazeSparks {
  float x[kGrazeSparks] = {};
  float y[kGrazeSparks] = {};
  int angle[kGrazeSparks] = {};
  int life[kGrazeSparks] = {};
  unsigned char active[kGrazeSparks] = {};
};

class Player {
 public:
  explicit Player(GameContext& game);
  virtual ~Player();

  void ResetPlayer(GameContext& game);
  void Update(GameContext& game);
  void Draw(GameContext& game);

  ImageHandle bodyCells[45];
  ImageHandle hitMarker = -1;
  ImageHandle burstImage = -1;
  ImageHandle barrierImage = -1;
  int lean = 0;
  float x = 320.0f, y = 420.0f;
  float cellWidth = 32.0f, cellHeight = 48.0f;
  int animFrame = 0;
  float normalSpeed = 4.5f;
  float focusedSpeed = 2.0f;
  int hitRadius = 2;
  int grazeRadius = 16;
  int deathDelay = 10;
  int focused = 0;
  int invincibleFrames = 0;
  int dead = 0;
  float collectLineY = 128.0f;
  int animStep = 1;
  GrazeSparks sparks;
  int frameCounter = 0;
  int deathFrame = 0;
  int hitTimer = 0;

  // The state a run depends on, named once beside the data: DigestedFields in the order the
  // state digest hashes them (replay/state_digest.cpp), CarriedFields in the order a kept run
  // carries what a new game does not reset (replay/replay_keeper.cpp), OtherFields every member
  // in neither. A test holds every member to one of the three.
  template <class Visit>
  void DigestedFields(Visit&& visit) const {
    visit(x), visit(y), visit(lean), visit(animFrame), visit(focused), visit(invincibleFrames);
    visit(dead), visit(frameCounter), visit(deathFrame), visit(hitTimer);
    for (int i = 0; i < kGrazeSparks; ++i) {
      if (!sparks.active[i]) continue;
      visit(i), visit(sparks.x[i]), visit(sparks.y[i]), visit(sparks.life[i]);
    }
  }
  template <class Visit>
  void CarriedFields(Visit&& visit) {
    visit(deathFrame);
    for (int i = 0; i < kGrazeSparks; ++i) {
      visit(sparks.x[i]), visit(sparks.y[i]), visit(sparks.angle[i]), visit(sparks.life[i]);
      visit(sparks.active[i]);
    }
  }
  // The pictures, and the sizes and speeds set at start.
  template <class Visit>
  void OtherFields(Visit&& visit) const {
    visit(bodyCells), visit(hitMarker), visit(burstImage), visit(barrierImage);
    visit(cellWidth), visit(cellHeight), visit(normalSpeed), visit(focusedSpeed);
    visit(hitRadius), visit(grazeRadius), visit(deathDelay), visit(collectLineY), visit(animStep);
  }

 private:
  void Steer(const Input& input);
  void TestContacts(GameContext& game);
  // A hit starts the count to the death; a graze is counted once per bullet.
  void TakeHit(GameContext& game);
  void Graze(GameContext& game, BulletSlot& bullet);
  void Die(GameContext& game);
  void MoveSparks();
};
