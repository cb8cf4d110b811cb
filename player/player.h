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

 private:
  void Steer(const Input& input);
  void TestContacts(GameContext& game);
  // A hit starts the count to the death; a graze is counted once per bullet.
  void TakeHit(GameContext& game);
  void Graze(GameContext& game, BulletSlot& bullet);
  void Die(GameContext& game);
  void MoveSparks();
};
