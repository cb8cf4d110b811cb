// How the game's picture reaches the screen: the choices a player may make, read by the
// backend once at start. Each can be forced for one run by an environment variable.
#pragma once

#include <string>

// How the 640 x 480 canvas is shown: through a GPU renderer with vsync, or copied by the CPU
// into the window. Automatic takes the GPU where the machine has a real one.
enum class PresentChoice { Automatic, Gpu, Software };
// How the canvas is scaled to the window: automatic is sharp (nearest pixel) at whole
// multiples of 640 x 480 and smooth (filtered) at any other size.
enum class ScalingChoice { Automatic, Sharp, Smooth };

constexpr int kMaxWindowScale = 8;

struct DisplayPreferences {
  PresentChoice present = PresentChoice::Automatic;
  ScalingChoice scaling = ScalingChoice::Automatic;
  // The window's size as a whole multiple of 640 x 480; 0 is the largest that fits the screen.
  int windowScale = 0;
  // Whether the GPU path waits for the display's retrace (no tearing).
  bool vsync = true;
};

// The variables that force a choice, and the values each takes.
inline constexpr const char* kPresentVariable = "KELVARO_PRESENT";  // gpu | software | auto
inline constexpr const char* kScalingVariable = "KELVARO_SCALING";  // sharp | smooth | auto
inline constexpr const char* kWindowScaleVariable = "KELVARO_WINDOW_SCALE";  // 1..8 | auto
inline constexpr const char* kVsyncVariable = "KELVARO_VSYNC";               // on | off

// The preferences with whatever the environment forces laid over them. `lookup` gives a
// variable's value or nullptr (std::getenv in the game). A value that means nothing leaves
// the preference as it was and adds a line saying why to `warnings`.
using EnvironmentLookup = const char* (*)(const char* name);
DisplayPreferences ApplyEnvironment(DisplayPreferences preferences, EnvironmentLookup lookup,
                                    std::string& warnings);

const char* PresentChoiceName(PresentChoice choice);
const char* ScalingChoiceName(ScalingChoice choice);
