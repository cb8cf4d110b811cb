// The settings reaching the platform (the key and pad bindings reach the input: input/input.h):
// the volumes, at start-up and after every change on the options screen; the display's choices,
// which the platform starts with (under what the environment forces) and takes again at every
// change.
#pragma once

#include "platform/display_preferences.h"
#include "profile/settings.h"

void ApplyVolumes(const Settings& settings);
DisplayPreferences DisplayFromSettings(const Settings& settings);
