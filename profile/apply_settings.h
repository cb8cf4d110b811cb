// The settings reaching the game: the key and pad bindings of pad 0 (and the screenshot's) and
// the volumes, at start-up and after every change on the options screen; the display's choices,
// which the platform starts with (under what the environment forces) and takes again at every
// change.
#pragma once

#include "platform/display_preferences.h"
#include "profile/settings.h"

class Input;

void BindControls(const Settings& settings, Input& input);
void ApplyVolumes(const Settings& settings);
DisplayPreferences DisplayFromSettings(const Settings& settings);
