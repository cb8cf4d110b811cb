// The two music loops: FOLDER/title.wav (calm) and FOLDER/bgm.wav (the stage, driving).
#pragma once

#include <string>

void MakeMusic(const std::string& folder);
