#include "profile/profile.h"

#include <cstring>

#include "profile/settings_file.h"

namespace {
// Passes before a save that found the folder busy (another game saving) is tried again.
constexpr int kBusyRetryPasses = 30;
// As the program ends there is no later: the saves wait this long for the other game's lock.
constexpr int kExitLockWaitMs = 30000;
}  // namespace

Profile::Profile() { historyFile.loses = "the spell history"; }

void Profile::Open(FILE* report) {
  // What a game killed in the middle of a save left is cleared before any save of this one.
  if (settingsFile.Locate("XDG_CONFIG_HOME", ".config", "settings.ini")) {
    settingsFile.ClearGoneTemporaries();
    LoadSettings(settingsFile, settings, report);
  }
  if (historyFile.Locate("XDG_DATA_HOME", ".local/share", "spell_history.ini")) {
    historyFile.ClearGoneTemporaries();
    LoadSpellHistory(historyFile, history, report);
  }
  savedSettings_ = settings;
  savedHistory_ = history;
}

void Profile::OpenReplays(FILE* report) {
  replays.messages = report;
  // With no home folder at all, the history said so once for both.
  bool toldAlready =
      !historyFile.located() && std::strcmp(historyFile.whyNotLocated(), "no home folder") == 0;
  if (replays.Locate(toldAlready ? nullptr : report)) replays.Open(report);
}

void Profile::SaveWhatIsDue(bool quietMoment) {
  if (settingsDueIn_ == 0) {
    SaveSettingsNow();
  } else if (settingsDueIn_ > 0) {
    --settingsDueIn_;
  }
  if (historyRetryIn_ > 0) --historyRetryIn_;
  if (historyDue_ && quietMoment && historyRetryIn_ == 0) SaveHistoryNow();
  replays.SaveIndexIfDue();
}

void Profile::SaveAll() {
  for (SaveFile* file : {&settingsFile, &historyFile}) file->lockWaitMs = kExitLockWaitMs;
  if (settingsDueIn_ >= 0) SaveSettingsNow();
  if (historyDue_) SaveHistoryNow();
  replays.SaveIndexIfDue(kExitLockWaitMs);
  for (SaveFile* file : {&settingsFile, &historyFile}) file->lockWaitMs = 0;
}

void Profile::KeepNothing() {
  settingsFile.writable = false;
  historyFile.writable = false;
}

// A save that found the folder busy keeps the change: it is written once the other game is
// done, and nothing of it is lost.
void Profile::SaveSettingsNow() {
  settingsDueIn_ = -1;
  if (!SaveSettings(settingsFile, savedSettings_, settings) && settingsFile.busy()) {
    settingsDueIn_ = kBusyRetryPasses;
  }
}

void Profile::SaveHistoryNow() {
  historyDue_ = false;
  if (!SaveSpellHistory(historyFile, savedHistory_, history) && historyFile.busy()) {
    historyDue_ = true;
    historyRetryIn_ = kBusyRetryPasses;
  }
}
