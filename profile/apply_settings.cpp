/*
 * Copies the player's settings to where they act: keys and pad bits into pad 0 of the input,
 * volumes to the platform, and display choices into a new structure returned to the caller. The
 * button table is indexed by action, so its order must follow the order of the settings' rows.
 */
#include "profile/apply_settings.h"

#include "input/input.h"
#include "platform/platform.h"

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
    // The screenshot's -1 would index before the start of the arrays; its bindings are copied
    // after this loop.
    if (button < 0) continue;
    input.keyCode[0][button] = settings.keys[a][0];
    // The first key has its own array, so the rest shift down by one: keys[a][1] lands in
    // extraKeys[button][0].
    for (int i = 0; i < kExtraKeys; ++i) input.extraKeys[button][i] = settings.keys[a][i + 1];
    input.padMask[0][button] = settings.padBits[a];
  }
  for (int i = 0; i < kKeysPerAction; ++i) {
    input.screenshotKeys[i] = settings.keys[ActionScreenshot][i];
  }
  input.screenshotPadBits = settings.padBits[ActionScreenshot];
}

void ApplyVolumes(const Settings& settings) {
  SetMasterVolume(settings.musicVolume, settings.effectVolume);
}

DisplayPreferences DisplayFromSettings(const Settings& settings) {
  DisplayPreferences display;
  display.windowScale = settings.windowScale;
  // A value that is neither Sharp nor Smooth becomes Automatic; the presenting choice below falls
  // back the same way.
  display.scaling = settings.picture == Picture::Sharp    ? ScalingChoice::Sharp
                    : settings.picture == Picture::Smooth ? ScalingChoice::Smooth
                                                          : ScalingChoice::Automatic;
  display.vsync = settings.vsync;
  display.present = settings.present == PresentPath::Gpu        ? PresentChoice::Gpu
                    : settings.present == PresentPath::Software ? PresentChoice::Software
                                                                : PresentChoice::Automatic;
  return display;
}
