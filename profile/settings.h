// The player's settings: how the game shows itself, how loud it is, which keys and pad
// buttons do what, and the language of the game's lines. They are read once at start from
// settings.ini in the player's configuration folder and written back whenever the player
// changes one on the options screen. With every value at its default the game is exactly as
// it always was: it asks about full screen at start, plays at full volume and uses the arrows,
// left Shift, Escape and P.
#pragma once

#include "core/language.h"

enum class DisplayMode { Ask, Window, FullScreen };
enum class Picture { Auto, Sharp, Smooth };
// How frames reach the screen; taken at start only (the window is made for its path).
enum class PresentPath { Auto, Gpu, Software };
// How spell practice begins: Full plays the stage's opening as a fight does (a practice of
// spell 1 is then that fight's start, update for update); Short brings the boss in at once.
enum class PracticeOpening { Full, Short };

// What the player can bind keys and pad buttons to.
enum Action {
  ActionUp,
  ActionDown,
  ActionLeft,
  ActionRight,
  ActionFocus,       // slow movement; start; confirm
  ActionPause,       // pause; back
  ActionScreenshot,  // save a screenshot
  ActionOptions,     // open the options screen from the title
  ActionReplays,     // open the list of kept runs from the title; keep a run in the list
  kActions
};

constexpr int kKeysPerAction = 4;
constexpr int kVolumeMax = 100;

struct Settings {
  DisplayMode display = DisplayMode::Ask;
  int windowScale = 0;  // 0: as large as the screen allows; 1..8: that many times 640 x 480
  Picture picture = Picture::Auto;
  bool vsync = true;
  PresentPath present = PresentPath::Auto;
  int musicVolume = kVolumeMax;  // percent, on top of the game's own volume levels
  int effectVolume = kVolumeMax;
  Language language = Language::English;
  PracticeOpening practiceOpening = PracticeOpening::Full;
  // Scan codes, first-bound first; -1 for an empty place.
  int keys[kActions][kKeysPerAction];
  // Pad bits (those of ReadPadState: 1 down, 2 left, 4 right, 8 up, 16 << k button k).
  int padBits[kActions];

  Settings();
  void ResetControls();  // keys and pad buttons back to their defaults
  int KeyCount(int action) const;
  // The action holding this key or pad bit, or -1.
  int ActionOfKey(int scanCode) const;
  int ActionOfPadBit(int bit) const;
};

// Every action but the screenshot needs at least one key: a player without a pad must always
// be able to move, to get through the menus and to reach the options screen.
bool ActionNeedsKey(int action);
// Keys that no action may take: F11 switches between window and full screen.
bool IsReservedKey(int scanCode);
// The action's own key and pad bits, as a player who changed nothing has them.
int DefaultKey(int action);
int DefaultPadBits(int action);
