/*
 * Fills the controls of every new or reset Settings from two default tables indexed by action, and
 * tells which action holds a key or pad bit by scanning the actions in order, so the first match
 * wins.
 */
#include "profile/settings.h"

#include "platform/platform.h"

namespace {
constexpr int kKeyO = 24;
constexpr int kKeyR = 19;

// The game's own bindings, O for the options screen (pad button 10) and R for the replays (pad
// button 4, Y or Triangle).
constexpr int kDefaultKeys[kActions] = {kKeyUp,     kKeyDown, kKeyLeft, kKeyRight, kKeyLeftShift,
                                        kKeyEscape, kKeyP,    kKeyO,    kKeyR};
// Each entry is a bit mask, and 0 means no button: 16 << 9, or 8192, is pad button 10.
constexpr int kDefaultPadBits[kActions] = {8, 1, 2, 4, 16 << 1, 16 << 8, 0, 16 << 9, 16 << 3};
}  // namespace

Settings::Settings() { ResetControls(); }

void Settings::ResetControls() {
  for (int a = 0; a < kActions; ++a) {
    for (int& key : keys[a]) key = -1;
    keys[a][0] = kDefaultKeys[a];
    padBits[a] = kDefaultPadBits[a];
  }
}

int Settings::KeyCount(int action) const {
  int count = 0;
  for (int key : keys[action]) count += key >= 0 ? 1 : 0;
  return count;
}

// Pass a real scan code: -1 would match the first empty place.
int Settings::ActionOfKey(int scanCode) const {
  for (int a = 0; a < kActions; ++a) {
    for (int key : keys[a]) {
      if (key == scanCode) return a;
    }
  }
  return -1;
}

int Settings::ActionOfPadBit(int bit) const {
  for (int a = 0; a < kActions; ++a) {
    if ((padBits[a] & bit) != 0) return a;
  }
  return -1;
}

bool ActionNeedsKey(int action) { return action != ActionScreenshot; }

bool IsReservedKey(int scanCode) { return scanCode == kKeyF11; }

int DefaultKey(int action) { return kDefaultKeys[action]; }

int DefaultPadBits(int action) { return kDefaultPadBits[action]; }
