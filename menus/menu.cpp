#include "menus/menu.h"

#include "core/game_context.h"

Menu::Menu(GameContext&) { ResetCursor(); }
Menu::~Menu() = default;
void Menu::ResetCursor() { cursor = 0; }
void Menu::Update(GameContext&) {}
void Menu::Draw(GameContext&) {}
