// Other games of the player's, as real processes: one that holds the folder's lock (a slow
// save), one still running, one that is gone. Each named by its process number, as the
// temporary files of a save name theirs.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

// A process that waits until it is let go (or `lifeMs` have passed), doing `hold` first.
class OtherGame {
 public:
  template <class Hold>
  OtherGame(Hold&& hold, int lifeMs) {
    int ready[2];
    if (pipe(ready) != 0 || pipe(letGo_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(letGo_[1]);
      hold();
      char byte = '!';
      if (write(ready[1], &byte, 1) != 1) _exit(2);
      pollfd wait{letGo_[0], POLLIN, 0};
      poll(&wait, 1, lifeMs);
      _exit(0);
    }
    close(ready[1]);
    close(letGo_[0]);
    char byte = 0;
    if (read(ready[0], &byte, 1) != 1) pid_ = -1;
    close(ready[0]);
  }
  ~OtherGame() { End(); }
  OtherGame(const OtherGame&) = delete;
  OtherGame& operator=(const OtherGame&) = delete;

  // Lets it go and waits until it has.
  void End() {
    if (pid_ <= 0) return;
    close(letGo_[1]);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  long pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int letGo_[2] = {-1, -1};
};

// A game still running, doing nothing.
inline std::unique_ptr<OtherGame> StartIdleGame() {
  return std::make_unique<OtherGame>([] {}, 60000);
}

// Another game in the middle of a slow save in `folder`: it holds the folder's lock, as a save
// does, until it ends (or for `lifeMs` at most).
inline std::unique_ptr<OtherGame> StartSlowSave(const std::string& folder, int lifeMs = 10000) {
  return std::make_unique<OtherGame>(
      [folder] {
        int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(3);
      },
      lifeMs);
}

// The number of a game that has ended.
inline long GoneGamePid() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}
