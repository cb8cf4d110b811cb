// A small file of the player's (the settings, the spell history) in the player's own folders.
// It is written whole: into a temporary file beside it, flushed to the disk, then renamed over
// the old one, so that a crash or a power cut leaves the old file or the new one, never half of
// one and never none. Writing allocates nothing and may happen at any moment of the game.
//
// Two games may run at once: a save holds a lock on the folder while it reads the file again
// and writes this game's changes on top of it, so neither undoes what the other kept. A save
// never waits in play for the other game's lock: it finds the folder busy, writes nothing, and
// its caller keeps the change and saves again later.
//
// The game never writes through a link: a file that is a symbolic link (or anything but a
// plain file) is read, but not replaced, and neither is what it points to.
#pragma once

#include <cstddef>
#include <cstdio>

// The steps of a save after which something is on the disk; tests stop a save there, as a
// kill would.
enum class SaveStep { TemporaryWritten, OldFileKept, Replaced };

class SaveFile {
 public:
  // As long as a path the system takes.
  static constexpr int kMaxPath = 4096;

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
  // Why there is no path, for --info ("no home folder", "the path is too long").
  const char* whyNotLocated() const { return whyNotLocated_; }

  // Whether `fileName` is this file's temporary (NAME.PID.tmp) left by a game that is gone: a
  // kill between writing it and its rename. One of a game still running is that game's own.
  bool LeftByGoneGame(const char* fileName) const;
  // Removes every such temporary from the folder. At start, before any save: looking through a
  // folder takes memory, which play never asks for.
  void ClearGoneTemporaries() const;

  // Replaces the file with what `compose(text, capacity)` writes into `text` and returns the
  // length of (0: nothing can be written). `compose` runs under the folder's lock, so it may
  // read the file again and put this game's changes on top of what another game kept
  // meanwhile. On failure the game plays on: the first failure says once on `messages` that
  // `loses` will not be kept, later ones say nothing.
  template <class Compose>
  bool Save(char* text, size_t capacity, Compose&& compose) {
    return SaveComposed(
        text, capacity,
        [](void* user, char* out, size_t room) -> size_t {
          return (*static_cast<Compose*>(user))(out, room);
        },
        &compose);
  }

  // What is lost when the file cannot be written, for that one message.
  const char* loses = "settings";
  // Off for replays: what changes while a recording is watched is not kept.
  bool writable = true;
  // How long a save may wait for another game's lock on the folder: none in play, where the
  // frame must go on; a while as the program ends, when there is no later.
  int lockWaitMs = 0;
  // The last save found the folder locked by another game: it wrote nothing and said nothing;
  // the change is to be saved again later.
  bool busy() const { return busy_; }
  // Set when the file on disk is not one the game could use whole (lines it could not read, or
  // refused as not ours): the first save keeps the player's file exactly as it was, as
  // NAME.damaged (or NAME.damaged.N when that is taken), before replacing it.
  bool keepDamaged = false;
  FILE* messages = stderr;
  // Called after each step of a save; false stops the save there, leaving what a kill at that
  // moment would leave. For tests.
  bool (*afterStep)(SaveStep step) = nullptr;

 private:
  using ComposeFunction = size_t (*)(void* user, char* text, size_t capacity);
  bool SaveComposed(char* text, size_t capacity, ComposeFunction compose, void* user);
  bool WriteTemporary(int folder, const char* name, const char* text, size_t length);
  bool KeepOldFile(int folder);
  void SayNotKept(const char* what, int error);
  void SayRefused(const char* why);
  bool SayBusy();
  char folder_[kMaxPath] = {};
  char path_[kMaxPath] = {};
  const char* name() const { return path_ + nameStart_; }  // within folder_
  int nameStart_ = 0;
  bool toldNotKept_ = false;
  bool busy_ = false;
  const char* whyNotLocated_ = "no home folder";
};
