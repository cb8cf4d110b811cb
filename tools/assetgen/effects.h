// The game's sound effects, synthesised: FOLDER/<file>.wav for each effect that
// audio/effect_manifest.h lists, from the recipe of that name. Throws, before writing anything,
// if a listed effect has no recipe or a recipe makes no listed effect.
#pragma once

#include <string>

void MakeEffects(const std::string& folder);
