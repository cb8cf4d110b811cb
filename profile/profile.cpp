/*
 * Loads settings and history, keeps a copy of both as loaded, and later hands that copy and the
 * current values to the save functions. Changes only mark themselves as due; the writing happens
 * in SaveWhatIsDue or SaveAll.
 */
#include "profile/profile.h"

#include "profile/settings_file.h"

Profile::Profile() { historyFile.loses = "the spell history"; }

void Profile::Open(FILE* report) {
  if (settingsFile.Locate("XDG_CONFIG_HOME", ".config", "settings.ini")) {
    LoadSettings(settingsFile, settings, report);
  }
  if (historyFile.Locate("XDG_DATA_HOME", ".local/share", "spell_history.ini")) {
    LoadSpellHistory(historyFile, history, report);
  }
  // Taken after both loads, so the copies hold whatever the files supplied and the defaults for
  // the rest.
  savedSettings_ = settings;
  savedHistory_ = history;
}

void Profile::OpenReplays(FILE* report) {
  // Where the history has no folder, neither have the replays (and that was said once).
  if (!historyFile.located()) return;
  replays.messages = report;
  if (replays.Locate()) replays.Open(report);
}

void Profile::SaveWhatIsDue(bool quietMoment) {
  // Tested before the countdown: a change set to 30 reaches 0 on the 30th call and is written on
  // the 31st.
  if (settingsDueIn_ == 0) SaveSettingsNow();
  if (settingsDueIn_ > 0) --settingsDueIn_;
  if (historyDue_ && quietMoment) SaveHistoryNow();
}

void Profile::SaveAll() {
  // Zero counts as waiting too; only -1 means there is nothing to write.
  if (settingsDueIn_ >= 0) SaveSettingsNow();
  if (historyDue_) SaveHistoryNow();
}

void Profile::KeepNothing() {
  settingsFile.writable = false;
  historyFile.writable = false;
}

void Profile::SaveSettingsNow() {
  settingsDueIn_ = -1;
  SaveSettings(settingsFile, savedSettings_, settings);
}

void Profile::SaveHistoryNow() {
  historyDue_ = false;
  SaveSpellHistory(historyFile, savedHistory_, history);
}
