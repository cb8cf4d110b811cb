#include "items/item.h"

#include "core/game_context.h"

Item::Item() {
  for (ImageHandle& cell : cells) cell = -1;
}
Item::~Item() = default;
int Item::SpawnItem(float, float, int, int, int) { return -1; }
void Item::StopHomingItems() {}
void Item::Reset() {}
void Item::Update(GameContext&) {}
void Item::Draw(GameContext&) {}
