// The pool of pick-ups: collecting them is how the player wears the boss down.
#pragma once

#include "platform/platform.h"

struct GameContext;

constexpr int kItemSlots = 1024;

struct ItemSlot {
  float x = 0, y = 0;
  float speed = 0;
  float angle = 0;
  int kind = 0;
  int active = 0;
  int homing = 0;
  int age = 0;

  // What the state digest hashes of a slot in use, after the slot's index (the pool's digest
  // walks `active`); OtherFields the members it leaves out. A test holds every member to one.
  template <class Visit>
  void DigestedFields(Visit&& visit) const {
    visit(x), visit(y), visit(speed), visit(angle), visit(kind), visit(homing), visit(age);
  }
  template <class Visit>
  void OtherFields(Visit&&) const {}
};

class Item {
 public:
  Item();
  virtual ~Item();

  int SpawnItem(float x, float y, int kind, int speed, int angle);
  void StopHomingItems();
  void Reset();  // every slot inactive

  void Update(GameContext& game);
  void Draw(GameContext& game);

  ImageHandle cells[3];
  ItemSlot slots[kItemSlots];
};
