/*
 * Turns key codes and pad bits into names and back by searching two constant tables from the top.
 * Both directions share one table, so a name written by one lookup is understood by the other.
 * Settings files hold these names, so changing one makes files that use the old spelling
 * unreadable for that key.
 */
#include "profile/key_names.h"

#include <strings.h>

namespace {
// The keys the platform knows, by their scan codes.
struct NamedKey {
  int code;
  const char* name;
};
// Keys that share a base code differ by 0x80: Enter is 0x1c and KeypadEnter 0x9c, LeftCtrl 0x1d
// and RightCtrl 0x9d. The order of rows does not matter to the lookups, but a repeated code or
// name would find only its first row.
constexpr NamedKey kKeyNames[] = {
    {0x01, "Escape"},
    {0x02, "1"},
    {0x03, "2"},
    {0x04, "3"},
    {0x05, "4"},
    {0x06, "5"},
    {0x07, "6"},
    {0x08, "7"},
    {0x09, "8"},
    {0x0a, "9"},
    {0x0b, "0"},
    {0x0c, "Minus"},
    {0x0d, "Equals"},
    {0x0e, "Backspace"},
    {0x0f, "Tab"},
    {0x10, "Q"},
    {0x11, "W"},
    {0x12, "E"},
    {0x13, "R"},
    {0x14, "T"},
    {0x15, "Y"},
    {0x16, "U"},
    {0x17, "I"},
    {0x18, "O"},
    {0x19, "P"},
    {0x1a, "LeftBracket"},
    {0x1b, "RightBracket"},
    {0x1c, "Enter"},
    {0x1d, "LeftCtrl"},
    {0x1e, "A"},
    {0x1f, "S"},
    {0x20, "D"},
    {0x21, "F"},
    {0x22, "G"},
    {0x23, "H"},
    {0x24, "J"},
    {0x25, "K"},
    {0x26, "L"},
    {0x27, "Semicolon"},
    {0x28, "Apostrophe"},
    {0x29, "Grave"},
    {0x2a, "LeftShift"},
    {0x2b, "Backslash"},
    {0x2c, "Z"},
    {0x2d, "X"},
    {0x2e, "C"},
    {0x2f, "V"},
    {0x30, "B"},
    {0x31, "N"},
    {0x32, "M"},
    {0x33, "Comma"},
    {0x34, "Period"},
    {0x35, "Slash"},
    {0x36, "RightShift"},
    {0x37, "KeypadMultiply"},
    {0x38, "LeftAlt"},
    {0x39, "Space"},
    {0x3a, "CapsLock"},
    {0x3b, "F1"},
    {0x3c, "F2"},
    {0x3d, "F3"},
    {0x3e, "F4"},
    {0x3f, "F5"},
    {0x40, "F6"},
    {0x41, "F7"},
    {0x42, "F8"},
    {0x43, "F9"},
    {0x44, "F10"},
    {0x45, "NumLock"},
    {0x46, "ScrollLock"},
    {0x47, "Keypad7"},
    {0x48, "Keypad8"},
    {0x49, "Keypad9"},
    {0x4a, "KeypadMinus"},
    {0x4b, "Keypad4"},
    {0x4c, "Keypad5"},
    {0x4d, "Keypad6"},
    {0x4e, "KeypadPlus"},
    {0x4f, "Keypad1"},
    {0x50, "Keypad2"},
    {0x51, "Keypad3"},
    {0x52, "Keypad0"},
    {0x53, "KeypadPeriod"},
    {0x56, "NonUsBackslash"},
    {0x57, "F11"},
    {0x58, "F12"},
    {0x70, "Kana"},
    {0x79, "Convert"},
    {0x7b, "NoConvert"},
    {0x7d, "Yen"},
    {0x8d, "KeypadEquals"},
    {0x9c, "KeypadEnter"},
    {0x9d, "RightCtrl"},
    {0xb5, "KeypadDivide"},
    {0xb7, "PrintScreen"},
    {0xb8, "RightAlt"},
    {0xc5, "Pause"},
    {0xc7, "Home"},
    {0xc8, "Up"},
    {0xc9, "PageUp"},
    {0xcb, "Left"},
    {0xcd, "Right"},
    {0xcf, "End"},
    {0xd0, "Down"},
    {0xd1, "PageDown"},
    {0xd2, "Insert"},
    {0xd3, "Delete"},
    {0xdb, "LeftSuper"},
    {0xdc, "RightSuper"},
    {0xdd, "Menu"},
};

// The index is the bit's number: Down is 1 << 0, Up is 1 << 3, and button n sits at index n + 3,
// so Button1 is 16. Index 30, Button27, is the highest bit that keeps an int positive.
constexpr const char* kPadBitNames[kPadBits] = {
    "Down",     "Left",     "Right",    "Up",       "Button1",  "Button2",  "Button3",  "Button4",
    "Button5",  "Button6",  "Button7",  "Button8",  "Button9",  "Button10", "Button11", "Button12",
    "Button13", "Button14", "Button15", "Button16", "Button17", "Button18", "Button19", "Button20",
    "Button21", "Button22", "Button23", "Button24", "Button25", "Button26", "Button27",
};
}  // namespace

// The name is a string literal, so it stays valid for the whole run and is not to be freed.
const char* KeyName(int scanCode) {
  for (const NamedKey& key : kKeyNames) {
    if (key.code == scanCode) return key.name;
  }
  return nullptr;
}

// The whole name must match, apart from case; spaces around it are not trimmed. No row has a
// negative code, so -1 cannot be mistaken for a key.
int KeyFromName(const char* name) {
  for (const NamedKey& key : kKeyNames) {
    if (strcasecmp(key.name, name) == 0) return key.code;
  }
  return -1;
}

// Exactly one bit must be set: 0 matches nothing, nor does 3, which is Down and Left together.
const char* PadBitName(int bit) {
  for (int i = 0; i < kPadBits; ++i) {
    if (bit == 1 << i) return kPadBitNames[i];
  }
  return nullptr;
}

// Zero means an unknown name, since a known one gives a nonzero bit: "button2" is at index 5 and
// gives 32.
int PadBitFromName(const char* name) {
  for (int i = 0; i < kPadBits; ++i) {
    if (strcasecmp(kPadBitNames[i], name) == 0) return 1 << i;
  }
  return 0;
}
