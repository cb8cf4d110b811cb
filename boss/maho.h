// The familiars the boss calls: a pool of 256 that move, fire and throw items by kind.
#pragma once

#include "platform/platform.h"

struct GameContext;

constexpr int kFamiliarSlots = 256;
constexpr int kStreamPairs = 8;

// One sweep's bullets of a kind-0 familiar: the left and right streams, by pair.
struct StreamPair {
  int leftSlot = -1, rightSlot = -1;
  int leftState = 0, rightState = 0;  // 0 empty, 1 flying out, 2 turned
};

struct FamiliarSlot {
  float x = 0, y = 0;
  int kind = 0;
  float speed = 0;
  float angle = 0;
  int moveFrames = 0;
  int frame = 0;
  int active = 0;
  int phase = 0;
  int home[2] = {};
  StreamPair streamsA[kStreamPairs];
  StreamPair streamsB[kStreamPairs];

  // What the state digest hashes of a slot in use, after the slot's index (the pool's digest
  // walks `active`); OtherFields the members it leaves out. A test holds every member to one.
  template <class Visit>
  void DigestedFields(Visit&& visit) const {
    visit(x), visit(y), visit(kind), visit(speed), visit(angle), visit(moveFrames);
    visit(frame), visit(phase);
  }
  template <class Visit>
  void OtherFields(Visit&& visit) const {
    visit(home), visit(streamsA), visit(streamsB);
  }
};

class Maho {
 public:
  explicit Maho(GameContext& game);
  virtual ~Maho();

  int SpawnFamiliar(int kind, int x, int y, int phase);
  void ClearFamiliars();

  void Update(GameContext& game);
  void Draw(GameContext& game);

  ImageHandle familiarCells[32];
  int size = 24;
  FamiliarSlot slots[kFamiliarSlots];
};
