// The pool of every enemy bullet on the field.
#pragma once

#include "platform/platform.h"

struct GameContext;

constexpr int kBulletSlots = 2048;
constexpr int kBulletCells = 256;
constexpr int kBulletKinds = 172;
constexpr int kMaxBulletSteps = 16;
// A step value that leaves the bullet's own value alone, and a step angle that aims at the player.
constexpr float kStepKeep = -65536.0f;
constexpr float kStepAimAtPlayer = -65535.0f;

// Where a kind's sprite sits in "zelvor\\bullet.tga", its hit radius and how it is drawn.
struct BulletKind {
  int x, y, width, height;
  int radius;
  bool fixedAngle;
  bool additive;
};
// Entries 172..255 are all zero.
const BulletKind& BulletKindInfo(int kind);

struct BulletSlot {
  float x = 0, y = 0;
  float speed = 0;
  float angle = 0;
  float accel = 0;
  float angularSpeed = 0;
  int kind = 0;
  unsigned char active = 0;
  unsigned char grazed = 0;
  int age = 0;
  int appearTimer = 0;
  int delay = 0;
  int stepCount = 0;
  unsigned char fixedAngle = 0;
  float fixedDrawAngle = 0;

  // What the state digest hashes of a slot in use, after the slot's index (the pool's digest
  // walks `active`); OtherFields the members it leaves out. A test holds every member to one.
  template <class Visit>
  void DigestedFields(Visit&& visit) const {
    visit(x), visit(y), visit(speed), visit(angle), visit(accel), visit(angularSpeed);
    visit(kind), visit(grazed), visit(age), visit(appearTimer), visit(delay), visit(stepCount);
  }
  template <class Visit>
  void OtherFields(Visit&& visit) const {
    visit(fixedAngle), visit(fixedDrawAngle);
  }
};

// The timed changes of one bullet, as parallel arrays; kept apart from the slots so that the
// per-frame passes over the pool stay dense.
struct BulletSteps {
  int frame[kMaxBulletSteps];
  float x[kMaxBulletSteps];
  float y[kMaxBulletSteps];
  float speed[kMaxBulletSteps];
  float angle[kMaxBulletSteps];
  float accel[kMaxBulletSteps];
  float angularSpeed[kMaxBulletSteps];
};

class Bullet {
 public:
  Bullet();
  virtual ~Bullet();

  int SpawnBullet(int kind, float x, float y, float speed, float angle, int appearFrames,
                  int delayFrames);
  bool AddBulletStep(int slot, int frame, float x, float y, float speed, float accel, float angle,
                     float angularSpeed);
  void SpawnBulletRing(float x, float y, float speed, float angle, int count, int kind,
                       int delayFrames, int appearFrames);
  int ClearAllBullets();
  int ClearAllBulletsToItems(GameContext& game);
  float BulletAimAngle(int slot) const;  // 0 for a slot outside the pool
  int CountActiveBullets() const;
  // True when the slot is in the pool and its bullet is live: active, not waiting, not appearing.
  bool IsLive(int slot) const;
  void Reset();  // every slot inactive

  void Update(GameContext& game);
  void Draw(GameContext& game);

  ImageHandle sheet = -1;
  ImageHandle cells[kBulletCells];
  BulletSlot slots[kBulletSlots];
  BulletSteps steps[kBulletSlots];

 private:
  // The cosine and sine of each bullet's heading, kept while the heading does not change: most
  // bullets fly straight, and the values are exactly those the motion would compute again.
  struct HeadingCache {
    float angle[kBulletSlots];
    float cos[kBulletSlots];
    float sin[kBulletSlots];
  };
  HeadingCache heading_;

  // Fires the slot's steps whose frame is the bullet's age, in the order they were added.
  void ApplySteps(int slot, float playerX, float playerY);
};
