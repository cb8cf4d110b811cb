/*
 * Builds the hint lines by finding the name of a control and filling it into a text of the
 * player's language. NameActionControl picks the pad input or the first key, NameMovement folds
 * the four directions into one name, and AppendHint joins the parts, dropping an empty name
 * together with its separator. The two Describe functions call these in the order the parts are
 * shown. Writing goes through snprintf with the room left, so a long line is cut short instead of
 * running past its buffer.
 */
#include "menus/key_hints.h"

#include <cstdio>
#include <cstring>

#include "core/texts.h"
#include "platform/platform.h"
#include "profile/key_names.h"

namespace {
// The settings file's key names where a player knows a key by a shorter or plainer one.
struct PlainName {
  int scanCode;
  const char* name;
};
constexpr PlainName kPlainNames[] = {
    {kKeyLeftShift, "Shift"}, {0x36, "Right Shift"}, {kKeyEscape, "Esc"}, {0x1d, "Ctrl"},
    {0x9d, "Right Ctrl"},     {0x38, "Alt"},         {0xb8, "Right Alt"}, {0x1c, "Enter"},
};

// The plain names win over KeyName, and a key neither of them knows shows as "?", so the result
// can always be printed.
const char* KeyLabel(int scanCode) {
  for (const PlainName& plain : kPlainNames) {
    if (plain.scanCode == scanCode) return plain.name;
  }
  const char* name = KeyName(scanCode);
  return name != nullptr ? name : "?";
}

// The lowest of the pad bits, named; nullptr when there is none.
const char* PadLabel(int bits) {
  // Counts up from bit 0, so bits 0x60 are named by 0x20 alone.
  for (int i = 0; i < kPadBits; ++i) {
    if ((bits & (1 << i)) != 0) return PadBitName(1 << i);
  }
  return nullptr;
}

// Indexes padBits without a check: the action must be in range, which NameActionControl tests
// before it calls this.
bool UsesPad(const Settings& settings, int action, bool pad) {
  return pad && PadLabel(settings.padBits[action]) != nullptr;
}

// The four directions as one name where they are the arrows or the stick, else "Up/Down/...".
void NameMovement(const Settings& settings, Language language, bool pad, char* out, size_t size) {
  // The three tables run in parallel: entry i of the keys and of the stick bits belongs to
  // direction i, so reorder them together.
  constexpr int kDirections[] = {ActionUp, ActionDown, ActionLeft, ActionRight};
  constexpr int kArrowKeys[] = {kKeyUp, kKeyDown, kKeyLeft, kKeyRight};
  constexpr int kStickBits[] = {8, 1, 2, 4};
  bool onPad = true, arrows = true, stick = true;
  for (int i = 0; i < 4; ++i) {
    // One direction without a pad input turns all four to the keyboard, so the name never mixes
    // the two devices.
    onPad = onPad && UsesPad(settings, kDirections[i], pad);
    // Only the first key counts: arrows bound as second keys do not earn the short name.
    arrows = arrows && settings.keys[kDirections[i]][0] == kArrowKeys[i];
    stick = stick && (settings.padBits[kDirections[i]] & kStickBits[i]) != 0;
  }
  if (onPad ? stick : arrows) {
    std::snprintf(out, size, "%s", GameText(language, onPad ? TextHintStick : TextHintArrows));
    return;
  }
  size_t used = 0;
  out[0] = '\0';
  // snprintf returns the length it wanted, so used can pass size once a name is cut; stopping
  // there keeps size - used from wrapping round to a huge value.
  for (int i = 0; i < 4 && used < size; ++i) {
    char name[32];
    // Passes onPad, not pad, to hold to the one device chosen for all four. With W, S, A and D as
    // first keys the result is "W/S/A/D".
    NameActionControl(settings, kDirections[i], onPad, name, sizeof name);
    int wrote = std::snprintf(out + used, size - used, i == 0 ? "%s" : "/%s", name);
    if (wrote < 0) break;
    used += static_cast<size_t>(wrote);
  }
}

// Appends "NAME: what" (the text's %s filled) with `separator` before it unless `out` is empty;
// nothing when the action has no key.
void AppendHint(char* out, size_t size, const char* separator, const char* name, const char* text) {
  if (name[0] == '\0') return;
  size_t used = std::strlen(out);
  if (used >= size) return;
  if (used > 0) {
    std::snprintf(out + used, size - used, "%s", separator);
    // Measured again because the separator itself may have been cut short.
    used = std::strlen(out);
  }
  // The text is the format string, so it must hold exactly one %s for the name.
  std::snprintf(out + used, size - used, text, name);
}
}  // namespace

void NameActionControl(const Settings& settings, int action, bool pad, char* out, size_t size) {
  if (size == 0) return;
  // Cleared before anything can return: callers reuse one buffer for several actions, and an
  // unbound one would otherwise keep the name before it.
  out[0] = '\0';
  if (action < 0 || action >= kActions) return;
  if (UsesPad(settings, action, pad)) {
    std::snprintf(out, size, "%s", PadLabel(settings.padBits[action]));
  } else if (settings.keys[action][0] >= 0) {
    std::snprintf(out, size, "%s", KeyLabel(settings.keys[action][0]));
  }
}

void DescribeTitleHints(const Settings& settings, bool pad, TitleHints& hints) {
  Language language = settings.language;
  char name[32];
  NameActionControl(settings, ActionFocus, pad, name, sizeof name);
  // Printed directly, not through AppendHint, so the start line stays even when the name is empty.
  std::snprintf(hints.start, sizeof hints.start, GameText(language, TextHintStart), name);
  NameActionControl(settings, ActionOptions, pad, name, sizeof name);
  hints.options[0] = '\0';
  AppendHint(hints.options, sizeof hints.options, "", name, GameText(language, TextHintOptions));
  NameActionControl(settings, ActionReplays, pad, name, sizeof name);
  // The gap is written only if the options hint is there, so a lone replays hint starts at the
  // left without it.
  AppendHint(hints.options, sizeof hints.options, "    ", name,
             GameText(language, TextHintReplays));

  // Options is named on its own line above: once is enough.
  const char* gap = "    ";
  hints.keys[0] = '\0';
  char movement[64];
  NameMovement(settings, language, pad, movement, sizeof movement);
  AppendHint(hints.keys, sizeof hints.keys, gap, movement, GameText(language, TextHintMove));
  NameActionControl(settings, ActionFocus, pad, name, sizeof name);
  AppendHint(hints.keys, sizeof hints.keys, gap, name, GameText(language, TextHintFocus));
  NameActionControl(settings, ActionPause, pad, name, sizeof name);
  AppendHint(hints.keys, sizeof hints.keys, gap, name, GameText(language, TextHintPause));
  NameActionControl(settings, ActionScreenshot, pad, name, sizeof name);
  AppendHint(hints.keys, sizeof hints.keys, gap, name, GameText(language, TextHintScreenshot));
}

void DescribeControlsLine(const Settings& settings, bool pad, char* out, size_t size) {
  if (size == 0) return;
  Language language = settings.language;
  out[0] = '\0';
  char name[64];
  NameMovement(settings, language, pad, name, sizeof name);
  AppendHint(out, size, "\t", name, GameText(language, TextHintMove));
  constexpr struct {
    int action;
    TextId text;
  } kLines[] = {{ActionFocus, TextHintFocusStartConfirm},
                {ActionPause, TextHintPauseBack},
                {ActionScreenshot, TextHintScreenshot},
                {ActionOptions, TextHintOptionsShort}};
  for (const auto& line : kLines) {
    NameActionControl(settings, line.action, pad, name, sizeof name);
    AppendHint(out, size, "\t", name, GameText(language, line.text));
  }
  // F11 is fixed, not one of the player's bindings, so it is named as a key even while the pad is
  // in use.
  AppendHint(out, size, "\t", KeyLabel(kKeyF11), GameText(language, TextHintFullScreen));
}
