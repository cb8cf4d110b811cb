// The game's texts table: every line the game writes beyond its pictures, in English and in
// Japanese (Shift-JIS, as every text of the game). The game's own menu lines (the full-screen
// question, the pause menu, the continue prompt) are Japanese unless the player chooses English
// for them too; every other line follows the language setting.
//
// tools/shift_jis_literal.py turns a Japanese line into the literal the table holds.
#pragma once

#include "profile/settings.h"

enum TextId {
  TextFullScreenQuestion,
  TextBackToGame,
  TextStartOver,
  TextQuitToTitle,
  TextContinueQuestion,
  TextYes,
  TextNo,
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
  TextEnglishEverywhere,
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
  TextHintStart,
  TextHintOptions,
  TextHintMove,
  TextHintFocus,
  TextHintPause,
  TextHintScreenshot,
  TextHintFocusStartConfirm,
  TextHintPauseBack,
  TextHintOptionsShort,
  TextHintFullScreen,
  TextHintArrows,
  TextHintStick,
  kTextCount
};

// The line `id` in `language`.
const char* GameText(Language language, TextId id);
