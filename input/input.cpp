#include "input/input.h"

#include "platform/platform.h"

Input::Input() {
  for (int p = 0; p < kPads; ++p) {
    for (int b = 0; b < kButtonsPerPad; ++b) {
      keyCode[p][b] = -1;
      padMask[p][b] = -1;
    }
  }
}

Input::~Input() = default;

void Input::ControlSetup() {}
void Input::Poll() {}
