#include "menus/title.h"

#include "core/game_context.h"

Title::Title() {}
Title::~Title() = default;
void Title::Update(GameContext&) {}
