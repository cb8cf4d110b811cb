// The player's files as the game holds them: the settings and the spell history, the files they
// are kept in, and what this game changed since it last read or wrote them. Every main opens
// the profile at start with Open; the program's shell saves it (SaveWhatIsDue after each pass
// of the main loop, SaveAll at the end). Screens change the settings or the history and mark
// what they changed; they never write a file themselves.
#pragma once

#include <cstdio>

#include "platform/system/save_file.h"
#include "profile/settings.h"
#include "profile/spell_history.h"
#include "replay/files/replay_shelf.h"

class Profile {
 public:
  // Updates a change of settings rests before it is written: a volume held down changes many
  // times a second, and is written once.
  static constexpr int kSettleUpdates = 30;

  Profile();

  // Finds the player's folders ($XDG_CONFIG_HOME and $XDG_DATA_HOME, or their places under
  // HOME) and reads both files; what is wrong with them is said on `report`.
  void Open(FILE* report);

  // The settings changed: written once they have rested for kSettleUpdates.
  void SettingsChanged() { settingsDueIn_ = kSettleUpdates; }
  // The screen that changes them closes: a change still resting is written after this pass.
  void SettingsSettled() {
    if (settingsDueIn_ > 0) settingsDueIn_ = 0;
  }
  // The history counted something: written at the next quiet moment (no game under way).
  void HistoryChanged() { historyDue_ = true; }

  // After each pass of the main loop: writes what is due. `quietMoment` is false while a game
  // is under way, when the history waits. A file whose folder another game holds locked is
  // tried again some passes later: a pass never waits for the other game.
  void SaveWhatIsDue(bool quietMoment);
  // Writes every change not yet written: as the program ends, waiting a while for a lock
  // another game holds.
  void SaveAll();
  // Nothing that changes from here on is kept: while a recording is watched.
  void KeepNothing();
  // Finds and reads the shelf of kept runs, beside the spell history (after Open, when the game
  // is to be played).
  void OpenReplays(FILE* report);

  Settings settings;
  SpellHistory history;
  SaveFile settingsFile;
  SaveFile historyFile;
  ReplayShelf replays;

 private:
  void SaveSettingsNow();
  void SaveHistoryNow();

  Settings savedSettings_;  // as this game last read or wrote them
  SpellHistory savedHistory_;
  int settingsDueIn_ = -1;  // passes until the settings are written; -1 when nothing waits
  bool historyDue_ = false;
  int historyRetryIn_ = 0;  // passes until a save that found the folder busy is tried again
};
