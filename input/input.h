// Keyboard and up to four joypads turned into buttons with a short history.
#pragma once

#include <cstdint>

constexpr int kPads = 4;
constexpr int kButtonsPerPad = 16;

constexpr int ButtonDown = 0;
constexpr int ButtonLeft = 1;
constexpr int ButtonRight = 2;
constexpr int ButtonUp = 3;
constexpr int ButtonFocus = 6;
constexpr int ButtonPause = 8;
// Beyond the game's first buttons: opens the options screen from the title (O, pad button 10).
constexpr int ButtonOptions = 10;
// Opens the list of kept runs from the title (R, pad button 4); marks a run to keep there.
constexpr int ButtonReplays = 11;
// Keys beyond the first that the player's settings may bind to a button of pad 0.
constexpr int kExtraKeys = 3;

class Input {
 public:
  Input();
  virtual ~Input();

  void ControlSetup();
  void Poll();

  bool IsHeld(int button) const { return pressed[0][button]; }
  bool IsNewlyPressed(int button) const { return pressed[0][button] && !previous[0][button]; }
  // A menu cursor's step: a fresh press, or a held direction repeating after 20 passes, every
  // 5th pass: at 25, 30, 35, ... A button already held when the screen opened steps nothing
  // until it has been let go (see HoldBackHeldButtons).
  bool StepsCursor(int button) const {
    int held = heldFrames[0][button];
    if (heldFromBefore[button]) return false;
    return IsNewlyPressed(button) || (IsHeld(button) && held > 20 && held % 5 == 0);
  }
  // A new screen has opened (every change of scene): the buttons held now were pressed for
  // what came before it, such as dodging down into the hit that opens the continue prompt, and
  // move no cursor of the new screen until they are released.
  void HoldBackHeldButtons();
  // One button's state for this pass, from the devices (Poll) or from a recording.
  void SetHeld(int pad, int button, bool held);

  bool pressed[kPads][kButtonsPerPad] = {};
  bool previous[kPads][kButtonsPerPad] = {};
  int heldFrames[kPads][kButtonsPerPad] = {};
  // Pad 0's buttons held since before the current screen opened; each clears on its release.
  bool heldFromBefore[kButtonsPerPad] = {};
  int keyCode[kPads][kButtonsPerPad];
  int padMask[kPads][kButtonsPerPad];
  // Further keys that hold a button of pad 0, from the player's settings; -1 for none.
  int extraKeys[kButtonsPerPad][kExtraKeys];

  // The device of the last press of pad 0's buttons: the pad, or the keyboard (also at start).
  bool padUsedLast = false;

  // The screenshot is no button of the game's: the main loop asks for it after each frame,
  // and the devices are read at that moment.
  bool ScreenshotHeld() const;
  int screenshotKeys[kExtraKeys + 1] = {-1, -1, -1, -1};  // -1 for an empty place
  int screenshotPadBits = 0;                              // of pad 0
};

// Pad 0's held buttons as a mask, as a recorded pass holds them, and the same mask fed back in
// place of a poll of the devices (the button history advances exactly as a poll would advance it).
uint16_t Pad0Buttons(const Input& input);
void ApplyRecordedButtons(Input& input, uint16_t buttons);

struct Settings;
// The player's key and pad bindings for pad 0 and the screenshot, at start-up and after every
// change on the options screen.
void BindControls(const Settings& settings, Input& input);
