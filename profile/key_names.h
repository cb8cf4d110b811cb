// Names of keys and pad inputs, as the settings file and the options screen write them: the
// keys the platform knows by their scan codes, and the pad's stick and buttons by their bits.
#pragma once

// Pad bits: the stick (and d-pad) first, then the buttons, counted from 1 as players count.
constexpr int kPadBits = 31;

// nullptr for a key the game does not know.
const char* KeyName(int scanCode);
int KeyFromName(const char* name);  // -1 for an unknown name; case does not matter
const char* PadBitName(int bit);    // "Up" ... "Button27"; nullptr for anything else
int PadBitFromName(const char* name);
