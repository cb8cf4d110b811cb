// A game in play with the boss on the field, stepped one update at a time, with counters over
// the pools. Shared by the boss, attack, familiar, stage and whole-fight tests.
#pragma once

#include "audio/sound.h"
#include "boss/boss.h"
#include "boss/maho.h"
#include "bullets/bullet.h"
#include "items/item.h"
#include "player/player.h"
#include "stage/stage.h"
#include "tests/game_fixture.h"

class BossFixture : public GameFixture {
 protected:
  Boss& boss() { return *game.boss; }
  Bullet& bullets() { return *game.bullet; }
  Item& items() { return *game.item; }
  Maho& maho() { return *game.maho; }
  Player& player() { return *game.player; }

  // A new game as the title starts it, without going through the title's input.
  void EnterPlay() {
    game.player->ResetPlayer(game);
    game.ResetStage();
    game.scene = ScenePlay;
  }
  void Update(int count = 1) {
    for (int i = 0; i < count; ++i) game.Update();
  }
  // Play until the update in which the boss enters has run: the boss is on the field and its
  // first attack will next see frame 1.
  void EnterBoss() {
    EnterPlay();
    Update(151);
  }
  // The player is neither hit nor grazes: for tests about the boss, not about dodging.
  void KeepPlayerSafe() { game.player->invincibleFrames = 1 << 28; }
  // Updates until the attack routine will next see frame `f`.
  void RunToAttackFrame(int f) {
    while (boss().attackFrame < f) Update();
  }
  // From the boss's entry to the start of attack `index`, capturing each spell before it.
  void RunToAttack(int index) {
    while (boss().attackIndex < index) {
      RunToAttackFrame(121);
      boss().hitPoints = 0;
      Update();
    }
  }
  // True when `effect` was started by the last game update.
  bool PlayedLastUpdate(int effect) const {
    return game.sound->lastStart[effect] == game.frameCount - 1;
  }

  int ActiveBullets(int kind = -1) const {
    int count = 0;
    for (const BulletSlot& slot : game.bullet->slots) {
      if (slot.active != 0 && (kind < 0 || slot.kind == kind)) ++count;
    }
    return count;
  }
  int ActiveItems(int kind = -1) const {
    int count = 0;
    for (const ItemSlot& slot : game.item->slots) {
      if (slot.active != 0 && (kind < 0 || slot.kind == kind)) ++count;
    }
    return count;
  }
  int ActiveFamiliars(int kind = -1) const {
    int count = 0;
    for (const FamiliarSlot& slot : game.maho->slots) {
      if (slot.active != 0 && (kind < 0 || slot.kind == kind)) ++count;
    }
    return count;
  }
};
