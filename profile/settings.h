// The player's settings: how the game shows itself, how loud it is, which keys and pad
// buttons do what, and the language of the options screen. They are read once at start from
// settings.ini in the player's configuration folder and written back whenever the player
// changes one on the options screen. With every value at its default the game is exactly as
// it always was: it asks about full screen at start, plays at full volume and uses the arrows,
// left Shift, Escape and P.
#pragma once

#include <cstddef>
#include <cstdio>

#include "platform/display_preferences.h"

class Input;
class SaveFile;

enum class DisplayMode { Ask, Window, FullScreen };
enum class Picture { Auto, Sharp, Smooth };
// How frames reach the screen; taken at start only (the window is made for its path).
enum class PresentPath { Auto, Gpu, Software };
enum class Language { English, Japanese };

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
// Names of keys and pad inputs, as the settings file and the options screen write them.
// nullptr for a key the game does not know.
const char* KeyName(int scanCode);
int KeyFromName(const char* name);  // -1 for an unknown name; case does not matter
const char* PadBitName(int bit);    // "Up" ... "Button27"; nullptr for anything else
int PadBitFromName(const char* name);
const char* ActionName(int action);  // as in the file: "up", "focus", ...

// Reads the settings file into `settings` (which starts from the defaults). A missing file
// leaves the defaults; each line the game cannot use is reported on `report` with the file
// and line, and that entry keeps its default. Returns the number of problems; when there
// were any, the player's file is kept aside at the first save.
int LoadSettings(SaveFile& file, Settings& settings, FILE* report);
// The whole file as text, into `buffer`; its length, or 0 if it does not fit.
size_t FormatSettings(const Settings& settings, char* buffer, size_t capacity);
// Writes this game's changes to the settings file: each setting in which `settings` differs
// from `saved` (what this game last read or wrote) is put on top of the file as it is at that
// moment, so that what another game running at the same time kept stays. The keys count as one
// setting, and so do the pad buttons. `saved` becomes `settings`; false if the file could not
// be written (said once).
bool SaveSettings(SaveFile& file, Settings& saved, const Settings& settings);
// Puts into `onto` each setting that differs between `before` and `after`.
void ApplySettingsChanges(const Settings& before, const Settings& after, Settings& onto);

// The settings reaching the game: the key and pad bindings of pad 0 and the volumes, at
// start-up and after every change on the options screen; the display's choices, which the
// platform starts with (under what the environment forces) and takes again at every change.
void BindControls(const Settings& settings, Input& input);
void ApplyVolumes(const Settings& settings);
DisplayPreferences DisplayFromSettings(const Settings& settings);
// True while a key or pad button bound to the screenshot is held.
bool ScreenshotButtonHeld(const Settings& settings);
