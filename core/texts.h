// The game's texts table: every line the game writes beyond its pictures, in English and in
// Japanese (Shift-JIS, as every text of the game). Today it holds the options screen and spell
// practice; the pause menu and the continue prompt keep their designed lines in menus/menu.cpp.
#pragma once

#include "profile/settings.h"

enum TextId {
  TextOptions,
  TextDisplay,
  TextAsk,
  TextWindow,
  TextFullScreen,
  TextWindowSize,
  TextAuto,
  TextTimes,
  TextPicture,
  TextSharp,
  TextSmooth,
  TextVsync,
  TextOn,
  TextOff,
  TextMusicVolume,
  TextEffectVolume,
  TextLanguage,
  TextEnglish,
  TextJapanese,
  TextControls,
  TextSpellPractice,
  TextBackToTitle,
  TextBack,
  TextResetControls,
  TextActionUp,
  TextActionDown,
  TextActionLeft,
  TextActionRight,
  TextActionFocus,
  TextActionPause,
  TextActionScreenshot,
  TextActionOptions,
  TextPressKey,
  TextPressAgainRemoves,
  TextAlreadyUsed,
  TextReserved,
  TextNeedsKey,
  TextTooManyKeys,
  TextNotWhileRecorded,
  TextControlsReset,
  TextPracticeHeading,
  TextSpellNumber,
  TextPracticeStats,
  TextCaptured,
  TextNotCaptured,
  TextHintMain,
  kTextCount
};

// The line `id` in `language`.
const char* GameText(Language language, TextId id);
