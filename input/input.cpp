/*
 * Turns keyboard and pad state into a held flag per button, along with the previous flag and a
 * count of passes held. ControlSetup or BindControls fills the bindings; after that each pass
 * takes either Poll or ApplyRecordedButtons, and both end in SetHeld, so the history advances the
 * same way. The screenshot controls stay outside this state and are read straight from the
 * devices.
 */
#include "input/input.h"

#include "platform/platform.h"
#include "profile/settings.h"

Input::Input() {
  for (int p = 0; p < kPads; ++p) {
    for (int b = 0; b < kButtonsPerPad; ++b) {
      keyCode[p][b] = -1;
      padMask[p][b] = -1;
    }
  }
  for (auto& keys : extraKeys) {
    for (int& key : keys) key = -1;
  }
}

Input::~Input() = default;

void Input::ControlSetup() {
  struct Binding {
    int button;
    int key;
    int padBits;
  };
  // Stick bits 1, 2, 4, 8; pad button k is bit 16 << k (button 1 focuses, button 8 pauses).
  constexpr Binding kBindings[] = {
      {ButtonDown, kKeyDown, 1},
      {ButtonLeft, kKeyLeft, 2},
      {ButtonRight, kKeyRight, 4},
      {ButtonUp, kKeyUp, 8},
      {ButtonFocus, kKeyLeftShift, 16 << 1},
      {ButtonPause, kKeyEscape, 16 << 8},
  };
  for (const Binding& binding : kBindings) {
    keyCode[0][binding.button] = binding.key;
    padMask[0][binding.button] = binding.padBits;
  }
}

void Input::Poll() {
  for (int p = 0; p < kPads; ++p) {
    // The pad alone; the keyboard is tested per button, so key and stick count once together.
    int bits = ReadPadState(p + 1);
    for (int b = 0; b < kButtonsPerPad; ++b) {
      bool byPad = (bits & padMask[p][b]) != 0;
      bool byKey = keyCode[p][b] != -1 && IsKeyDown(keyCode[p][b]) == 1;
      // Extra keys belong to pad 0 alone, and the search stops at the first one held.
      for (int k = 0; p == 0 && !byKey && k < kExtraKeys; ++k) {
        byKey = extraKeys[b][k] != -1 && IsKeyDown(extraKeys[b][k]) == 1;
      }
      bool held = byPad || byKey;
      // What started a press says which device the player has in hand.
      if (p == 0 && held && !pressed[p][b]) padUsedLast = byPad && !byKey;
      // Has to follow the device test, which needs pressed as the last pass left it.
      SetHeld(p, b, held);
    }
  }
}

// Call once per button and pass: a second call would copy the new state into previous and lose the
// moment of the press. A button held for three passes counts 1, 2, 3, then 0 on release, which
// also lifts its hold-back mark.
void Input::SetHeld(int pad, int button, bool held) {
  previous[pad][button] = pressed[pad][button];
  pressed[pad][button] = held;
  heldFrames[pad][button] = held ? heldFrames[pad][button] + 1 : 0;
  if (pad == 0 && !held) heldFromBefore[button] = false;
}

// Only the marks change; pressed stays as it is, so Pad0Buttons still reports these buttons.
void Input::HoldBackHeldButtons() {
  for (int b = 0; b < kButtonsPerPad; ++b) heldFromBefore[b] = pressed[0][b];
}

bool Input::ScreenshotHeld() const {
  for (int key : screenshotKeys) {
    if (key >= 0 && IsKeyDown(key) == 1) return true;
  }
  return screenshotPadBits != 0 && (ReadPadState(1) & screenshotPadBits) != 0;
}

// Buttons 0 and 3 held give 1 + 8 = 9. The mask has room for buttons 0 to 15.
uint16_t Pad0Buttons(const Input& input) {
  uint16_t buttons = 0;
  for (int b = 0; b < kButtonsPerPad; ++b) {
    if (input.pressed[0][b]) buttons = static_cast<uint16_t>(buttons | (1u << b));
  }
  return buttons;
}

// Pads other than 0 are not in the mask and are set as released.
void ApplyRecordedButtons(Input& input, uint16_t buttons) {
  for (int p = 0; p < kPads; ++p) {
    for (int b = 0; b < kButtonsPerPad; ++b) {
      input.SetHeld(p, b, p == 0 && (buttons >> b & 1u) != 0);
    }
  }
}

namespace {
// The button of pad 0 that each action holds; the screenshot is none of them.
constexpr int kActionButtons[kActions] = {ButtonUp,    ButtonDown,    ButtonLeft,
                                          ButtonRight, ButtonFocus,   ButtonPause,
                                          -1,          ButtonOptions, ButtonReplays};
static_assert(kExtraKeys == kKeysPerAction - 1, "every key of an action reaches the input");
}  // namespace

void BindControls(const Settings& settings, Input& input) {
  for (int a = 0; a < kActions; ++a) {
    int button = kActionButtons[a];
    // The screenshot has no button, so its keys and pad bits are copied to their own fields below.
    if (button < 0) continue;
    input.keyCode[0][button] = settings.keys[a][0];
    for (int i = 0; i < kExtraKeys; ++i) input.extraKeys[button][i] = settings.keys[a][i + 1];
    input.padMask[0][button] = settings.padBits[a];
  }
  for (int i = 0; i < kKeysPerAction; ++i) {
    input.screenshotKeys[i] = settings.keys[ActionScreenshot][i];
  }
  input.screenshotPadBits = settings.padBits[ActionScreenshot];
}
