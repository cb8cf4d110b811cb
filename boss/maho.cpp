#include "boss/maho.h"

#include "core/game_context.h"

Maho::Maho(GameContext&) {
  for (ImageHandle& cell : familiarCells) cell = -1;
}
Maho::~Maho() = default;
int Maho::SpawnFamiliar(int, int, int, int) { return -1; }
void Maho::ClearFamiliars() {
  for (FamiliarSlot& slot : slots) slot.active = 0;
}
void Maho::Update(GameContext&) {}
void Maho::Draw(GameContext&) {}
