// The question's box on POSIX systems, where SDL shows it from a child process.
#include <pthread.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <unistd.h>

#include <array>
#include <csignal>

#include "platform/sdl/box_guard.h"

namespace {
// SDL shows the message box from a child process with a display connection of its own. While
// the box is up, that child dies with the program, whatever ends it; and the signals that stop
// a program end it at once (SDL's own handler would only queue a quit for a window that is not
// there yet, and the box would stay until answered).
pid_t gBoxParent = 0;
volatile sig_atomic_t gBoxShowing = 0;

void TieBoxToParent() {
  if (gBoxShowing == 0) return;
#ifdef __linux__
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  // The program may have ended between the fork and the line above.
  if (getppid() != gBoxParent) _exit(1);
}

constexpr std::array<int, 3> kStopSignals = {SIGTERM, SIGINT, SIGHUP};
std::array<struct sigaction, 3> gSaved{};
}  // namespace

BoxGuard::BoxGuard() {
  static const bool registered = pthread_atfork(nullptr, nullptr, TieBoxToParent) == 0;
  static_cast<void>(registered);
  gBoxParent = getpid();
  gBoxShowing = 1;
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  for (size_t i = 0; i < kStopSignals.size(); ++i) {
    sigaction(kStopSignals[i], nullptr, &gSaved[i]);
    // A signal the program was told to ignore (nohup) stays ignored.
    if (gSaved[i].sa_handler != SIG_IGN) sigaction(kStopSignals[i], &stop, nullptr);
  }
}
BoxGuard::~BoxGuard() {
  gBoxShowing = 0;
  for (size_t i = 0; i < kStopSignals.size(); ++i) sigaction(kStopSignals[i], &gSaved[i], nullptr);
}
