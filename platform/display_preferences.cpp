/*
 * Lays the values of four environment variables over a set of display preferences, and turns two
 * of the choices back into words. ApplyEnvironment works on its own copy of the preferences, asks
 * the caller's lookup for each variable and compares the value with exact lower-case words; a
 * rejected value goes through Warn, which appends one line. The variables are handled
 * independently, so one bad value does not stop the others. The name functions return the same
 * words that ApplyEnvironment accepts, so both sets must change together.
 */
#include "platform/display_preferences.h"

#include <charconv>
#include <cstring>

#include "platform/quote_for_report.h"

namespace {
bool Is(const char* value, const char* word) { return std::strcmp(value, word) == 0; }

// The warning goes to the terminal: the value is quoted as the settings file's reports quote.
void Warn(std::string& warnings, const char* variable, const char* value, const char* expected) {
  char quoted[48];
  QuoteForReport(value, quoted, sizeof quoted);
  warnings +=
      std::string(variable) + "=\"" + quoted + "\" is not one of " + expected + "; it is ignored\n";
}
}  // namespace

DisplayPreferences ApplyEnvironment(DisplayPreferences preferences, EnvironmentLookup lookup,
                                    std::string& warnings) {
  // Null and empty both count as unset, so an empty variable keeps the preference without a
  // warning. An explicit "auto" is different: it replaces an earlier Gpu or Software with
  // Automatic.
  if (const char* value = lookup(kPresentVariable); value != nullptr && *value != '\0') {
    if (Is(value, "gpu")) {
      preferences.present = PresentChoice::Gpu;
    } else if (Is(value, "software")) {
      preferences.present = PresentChoice::Software;
    } else if (Is(value, "auto")) {
      preferences.present = PresentChoice::Automatic;
    } else {
      Warn(warnings, kPresentVariable, value, "gpu, software, auto");
    }
  }
  if (const char* value = lookup(kScalingVariable); value != nullptr && *value != '\0') {
    if (Is(value, "sharp")) {
      preferences.scaling = ScalingChoice::Sharp;
    } else if (Is(value, "smooth")) {
      preferences.scaling = ScalingChoice::Smooth;
    } else if (Is(value, "auto")) {
      preferences.scaling = ScalingChoice::Automatic;
    } else {
      Warn(warnings, kScalingVariable, value, "sharp, smooth, auto");
    }
  }
  if (const char* value = lookup(kWindowScaleVariable); value != nullptr && *value != '\0') {
    int scale = 0;
    const char* end = value + std::strlen(value);
    auto [stop, error] = std::from_chars(value, end, scale);
    if (Is(value, "auto")) {
      // A number counts only if parsing reaches the last character and the result is in range: "3"
      // gives 3, while "3x" stops early, "9" is above kMaxWindowScale and "+3" does not parse at
      // all.
      preferences.windowScale = 0;
    } else if (error == std::errc{} && stop == end && scale >= 1 && scale <= kMaxWindowScale) {
      preferences.windowScale = scale;
    } else {
      Warn(warnings, kWindowScaleVariable, value, "1 to 8, auto");
    }
  }
  if (const char* value = lookup(kVsyncVariable); value != nullptr && *value != '\0') {
    if (Is(value, "on") || Is(value, "1")) {
      preferences.vsync = true;
    } else if (Is(value, "off") || Is(value, "0")) {
      preferences.vsync = false;
    } else {
      Warn(warnings, kVsyncVariable, value, "on, off");
    }
  }
  return preferences;
}

const char* PresentChoiceName(PresentChoice choice) {
  switch (choice) {
    case PresentChoice::Gpu:
      return "gpu";
    case PresentChoice::Software:
      return "software";
    case PresentChoice::Automatic:
      break;
  }
  // Automatic leaves the switch to arrive here, so the result is never null.
  return "auto";
}

const char* ScalingChoiceName(ScalingChoice choice) {
  switch (choice) {
    case ScalingChoice::Sharp:
      return "sharp";
    case ScalingChoice::Smooth:
      return "smooth";
    case ScalingChoice::Automatic:
      break;
  }
  return "auto";
}
