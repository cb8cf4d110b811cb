#include "stage/stage.h"

#include "core/game_context.h"

Stage::Stage() = default;
Stage::~Stage() = default;
void Stage::Update(GameContext&) {}
