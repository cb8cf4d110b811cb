// Keyboard and joypads. The game names keys by the PC keyboard's set-1 scan codes (extended
// keys at 0x80 + code: 200 up, 208 down); the joypads are read by SdlPads (sdl_pads.cpp).
#include <algorithm>
#include <array>

#include "platform/sdl/sdl_backend_internal.h"

namespace {
// Set-1 scan code -> SDL scancode; SDL_SCANCODE_UNKNOWN where no key has the code.
constexpr std::array<SDL_Scancode, 256> MakeKeyTable() {
  // No slot is left without a value: the whole table is filled before the keys are written, so a
  // code not listed below (0x54, for example) reads as no key rather than as some other one.
  std::array<SDL_Scancode, 256> table{};
  table.fill(SDL_SCANCODE_UNKNOWN);
  table[0x01] = SDL_SCANCODE_ESCAPE;
  // The 0 key comes last because codes follow the keys' places, not their values: i = 0 puts the 1
  // key at 0x02, and i = 9 puts the 0 key at 0x0b.
  const SDL_Scancode digits[] = {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4,
                                 SDL_SCANCODE_5, SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8,
                                 SDL_SCANCODE_9, SDL_SCANCODE_0};
  for (int i = 0; i < 10; ++i) table[static_cast<size_t>(0x02 + i)] = digits[i];
  table[0x0c] = SDL_SCANCODE_MINUS;
  table[0x0d] = SDL_SCANCODE_EQUALS;
  table[0x0e] = SDL_SCANCODE_BACKSPACE;
  table[0x0f] = SDL_SCANCODE_TAB;
  // The letter rows as they lie on the keyboard.
  const SDL_Scancode top[] = {SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_R,
                              SDL_SCANCODE_T, SDL_SCANCODE_Y, SDL_SCANCODE_U, SDL_SCANCODE_I,
                              SDL_SCANCODE_O, SDL_SCANCODE_P};
  for (int i = 0; i < 10; ++i) table[static_cast<size_t>(0x10 + i)] = top[i];
  table[0x1a] = SDL_SCANCODE_LEFTBRACKET;
  table[0x1b] = SDL_SCANCODE_RIGHTBRACKET;
  table[0x1c] = SDL_SCANCODE_RETURN;
  table[0x1d] = SDL_SCANCODE_LCTRL;
  const SDL_Scancode middle[] = {SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D,
                                 SDL_SCANCODE_F, SDL_SCANCODE_G, SDL_SCANCODE_H,
                                 SDL_SCANCODE_J, SDL_SCANCODE_K, SDL_SCANCODE_L};
  // Nine letters from 0x1e end at 0x26, just below the semicolon at 0x27. A row with one entry too
  // many would be overwritten by the punctuation set after it.
  for (int i = 0; i < 9; ++i) table[static_cast<size_t>(0x1e + i)] = middle[i];
  table[0x27] = SDL_SCANCODE_SEMICOLON;
  table[0x28] = SDL_SCANCODE_APOSTROPHE;
  table[0x29] = SDL_SCANCODE_GRAVE;
  table[0x2a] = SDL_SCANCODE_LSHIFT;
  table[0x2b] = SDL_SCANCODE_BACKSLASH;
  const SDL_Scancode bottom[] = {SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_V,
                                 SDL_SCANCODE_B, SDL_SCANCODE_N, SDL_SCANCODE_M};
  for (int i = 0; i < 7; ++i) table[static_cast<size_t>(0x2c + i)] = bottom[i];
  table[0x33] = SDL_SCANCODE_COMMA;
  table[0x34] = SDL_SCANCODE_PERIOD;
  table[0x35] = SDL_SCANCODE_SLASH;
  table[0x36] = SDL_SCANCODE_RSHIFT;
  table[0x37] = SDL_SCANCODE_KP_MULTIPLY;
  table[0x38] = SDL_SCANCODE_LALT;
  table[0x39] = SDL_SCANCODE_SPACE;
  table[0x3a] = SDL_SCANCODE_CAPSLOCK;
  // SDL numbers F1 to F10 consecutively, so adding i is enough: 0x3b is F1 and 0x44 is F10. F11
  // and F12 can't join the loop, since 0x45 and 0x46 belong to the lock keys; they stand apart at
  // 0x57 and 0x58.
  for (int i = 0; i < 10; ++i) {
    table[static_cast<size_t>(0x3b + i)] = static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i);
  }
  table[0x45] = SDL_SCANCODE_NUMLOCKCLEAR;
  table[0x46] = SDL_SCANCODE_SCROLLLOCK;
  // The number pad has the plain codes, and the separate arrow and editing keys have the same ones
  // plus 0x80: 0x48 is 8 on the pad, 0xc8 the up arrow. A caller that wants either key must ask
  // for both codes.
  table[0x47] = SDL_SCANCODE_KP_7;
  table[0x48] = SDL_SCANCODE_KP_8;
  table[0x49] = SDL_SCANCODE_KP_9;
  table[0x4a] = SDL_SCANCODE_KP_MINUS;
  table[0x4b] = SDL_SCANCODE_KP_4;
  table[0x4c] = SDL_SCANCODE_KP_5;
  table[0x4d] = SDL_SCANCODE_KP_6;
  table[0x4e] = SDL_SCANCODE_KP_PLUS;
  table[0x4f] = SDL_SCANCODE_KP_1;
  table[0x50] = SDL_SCANCODE_KP_2;
  table[0x51] = SDL_SCANCODE_KP_3;
  table[0x52] = SDL_SCANCODE_KP_0;
  table[0x53] = SDL_SCANCODE_KP_PERIOD;
  table[0x56] = SDL_SCANCODE_NONUSBACKSLASH;
  table[0x57] = SDL_SCANCODE_F11;
  table[0x58] = SDL_SCANCODE_F12;
  table[0x70] = SDL_SCANCODE_INTERNATIONAL2;  // kana
  table[0x79] = SDL_SCANCODE_INTERNATIONAL4;  // convert
  table[0x7b] = SDL_SCANCODE_INTERNATIONAL5;  // no convert
  table[0x7d] = SDL_SCANCODE_INTERNATIONAL3;  // yen
  table[0x8d] = SDL_SCANCODE_KP_EQUALS;
  table[0x9c] = SDL_SCANCODE_KP_ENTER;
  table[0x9d] = SDL_SCANCODE_RCTRL;
  table[0xb5] = SDL_SCANCODE_KP_DIVIDE;
  table[0xb7] = SDL_SCANCODE_PRINTSCREEN;
  table[0xb8] = SDL_SCANCODE_RALT;
  table[0xc5] = SDL_SCANCODE_PAUSE;
  table[0xc7] = SDL_SCANCODE_HOME;
  table[0xc8] = SDL_SCANCODE_UP;
  table[0xc9] = SDL_SCANCODE_PAGEUP;
  table[0xcb] = SDL_SCANCODE_LEFT;
  table[0xcd] = SDL_SCANCODE_RIGHT;
  table[0xcf] = SDL_SCANCODE_END;
  table[0xd0] = SDL_SCANCODE_DOWN;
  table[0xd1] = SDL_SCANCODE_PAGEDOWN;
  table[0xd2] = SDL_SCANCODE_INSERT;
  table[0xd3] = SDL_SCANCODE_DELETE;
  table[0xdb] = SDL_SCANCODE_LGUI;
  table[0xdc] = SDL_SCANCODE_RGUI;
  table[0xdd] = SDL_SCANCODE_APPLICATION;
  return table;
}
// Built at compile time, so lookups never depend on the order in which static objects are
// initialised.
constexpr std::array<SDL_Scancode, 256> kKeyTable = MakeKeyTable();
}  // namespace

// The range is checked while the code is still signed: cast first, -1 would become a huge index.
// 200 (0xc8) gives the up arrow; 256 gives SDL_SCANCODE_UNKNOWN.
SDL_Scancode SdlBackend::ScanCodeToSdl(int scanCode) {
  if (scanCode < 0 || scanCode >= static_cast<int>(kKeyTable.size())) return SDL_SCANCODE_UNKNOWN;
  return kKeyTable[static_cast<size_t>(scanCode)];
}

// Gives exactly 1 or 0. A key counts as down if SDL's state says it is held or if keysTapped_
// marks it, so a marked key still reads as down after its release. Both are indexed by SDL's
// scancode, not the game's code. SDL's state changes only when events are pumped, so between pumps
// the held part of the answer stays the same.
int SdlBackend::IsKeyDown(int scanCode) {
  SDL_Scancode key = ScanCodeToSdl(scanCode);
  if (!started_ || key == SDL_SCANCODE_UNKNOWN) return 0;
  return SDL_GetKeyboardState(nullptr)[key] != 0 || keysTapped_[key] ? 1 : 0;
}

// Pads count from 1; a number outside 1..4 or a place with no pad reads 0. On a mapped pad, the
// stick held left (2) with the south button (16 << 1 = 32) reads 34.
int SdlBackend::ReadPadState(int pad) { return pads_.ReadState(pad); }
