// The game's sound effects, synthesised: FOLDER/<name>.wav for each effect the game loads.
#pragma once

#include <string>

void MakeEffects(const std::string& folder);
