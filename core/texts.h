// The lines of the options screen and of spell practice, in English and in Japanese
// (Shift-JIS, as every text of the game). The pause menu and the continue prompt keep
// their own lines.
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

const char* OptionsText(Language language, TextId id);
