// What the title and the page's foot line say about the controls: the player's own bindings,
// named as a player reads them ("Shift", "Esc"), and the pad's inputs instead while the pad is
// what the player used last. Every line is written into the caller's buffer; nothing is kept.
#pragma once

#include <cstddef>

#include "profile/settings.h"

// The name of the action's first key ("Shift", "Esc", "P"), or of its pad input when `pad` is
// set and the action has one; "" when it has neither.
void NameActionControl(const Settings& settings, int action, bool pad, char* out, size_t size);

struct TitleHints {
  char start[96];    // "Press Shift to start"
  char options[96];  // "O: options and spell practice    R: replays"
  char keys[256];    // "Arrows: move    Shift: focus    Esc: pause    P: screenshot"
};

// The title's hint lines in the player's language (Shift-JIS).
void DescribeTitleHints(const Settings& settings, bool pad, TitleHints& hints);

// Every control on one line, its parts separated by tabs (the page shows them as " · "):
// "Arrows: move<TAB>Shift: focus, start, confirm<TAB>...<TAB>F11: full screen".
void DescribeControlsLine(const Settings& settings, bool pad, char* out, size_t size);
