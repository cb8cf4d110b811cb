// The language of the game's lines. English: the options and practice in English, the game's
// own menus in Japanese as they always were; EnglishEverywhere: those menus in English too.
#pragma once

enum class Language { English, Japanese, EnglishEverywhere };
