// The settings file, settings.ini: reading it line by line (each line the game cannot use is
// reported and keeps its default), writing it whole, and saving only this game's changes.
#pragma once

#include <cstddef>
#include <cstdio>

#include "profile/settings.h"

class SaveFile;

const char* ActionName(int action);  // as in the file: "up", "focus", ...

// Reads the settings file into `settings` (which starts from the defaults). A missing file
// leaves the defaults; each line the game cannot use is reported on `report` with the file
// and line, and that entry keeps its default. Returns the number of problems; when there
// were any, the player's file is kept aside at the first save.
int LoadSettings(SaveFile& file, Settings& settings, FILE* report);
// The whole file as text, into `buffer`; its length, or 0 if it does not fit.
size_t FormatSettings(const Settings& settings, char* buffer, size_t capacity);
// Writes this game's changes to the settings file: each setting in which `settings` differs
// from `saved` (what this game last read or wrote) is put on top of the file as it is at that
// moment, so that what another game running at the same time kept stays. The keys count as one
// setting, and so do the pad buttons. `saved` becomes `settings`; false if the file could not
// be written (said once).
bool SaveSettings(SaveFile& file, Settings& saved, const Settings& settings);
// Puts into `onto` each setting that differs between `before` and `after`.
void ApplySettingsChanges(const Settings& before, const Settings& after, Settings& onto);
