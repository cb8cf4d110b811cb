#include "boss/boss.h"

#include "core/game_context.h"

Boss::Boss(GameContext& game) : game_(game) {
  for (ImageHandle& cell : cellImages) cell = -1;
}
Boss::~Boss() = default;
void Boss::StartBoss(float, float) {}
void Boss::BeginSpell(int, int) {}
void Boss::MoveBossTo(float, float, int) {}
void Boss::ResetToIdle() {
  active = 0;
  invulnerable = 1;
  cutInTimer = 0;
  spellNumber = 0;
  animFrame = 0;
  animStep = 1;
}
void Boss::Update(GameContext&) {}
void Boss::Draw(GameContext&) {}
