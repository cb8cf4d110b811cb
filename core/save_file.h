// A small file of the player's (the settings, the spell history) in the player's own folders.
// It is written whole: into a temporary file beside it, flushed to the disk, then renamed over
// the old one, so that a crash leaves the old file or the new one, never half of one. Writing
// allocates nothing and may happen at any moment of the game.
#pragma once

#include <cstddef>
#include <cstdio>

class SaveFile {
 public:
  static constexpr int kMaxPath = 1024;

  // The file NAME in the folder "kelvaro" under $VARIABLE, or under HOME/FALLBACK when the
  // variable is unset, empty or not an absolute path; HOME is $HOME, or the account's home
  // folder when that is unusable too (as for the screenshots' folder). False, after saying so
  // on `messages`, when there is no folder: nothing is then kept.
  bool Locate(const char* variable, const char* fallback, const char* name);
  // The same with the variable's value and the home folder given (either may be nullptr).
  bool LocateIn(const char* variable, const char* base, const char* home, const char* fallback,
                const char* name);
  // The file NAME in FOLDER itself.
  bool SetPath(const char* folder, const char* name);
  bool located() const { return path_[0] != '\0'; }
  const char* path() const { return path_; }

  // Writes `text` as the whole file. On failure the game plays on: the first failure says
  // once on `messages` that `loses` will not be kept, later ones say nothing.
  bool Write(const char* text, size_t length);

  // What is lost when the file cannot be written, for that one message.
  const char* loses = "settings";
  // Off for replays: what changes while a recording is watched is not kept.
  bool writable = true;
  // Set when the file on disk had lines the game could not use: the first write keeps the
  // player's file as NAME.damaged instead of writing over it.
  bool keepDamaged = false;
  FILE* messages = stderr;

 private:
  void SayNotKept(const char* what, int error);
  char folder_[kMaxPath] = {};
  char path_[kMaxPath] = {};
  bool toldNotKept_ = false;
};
