#include "platform/system/processes.h"

#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <climits>

bool ProcessIsGone(long pid) {
  // A number too large names no process; 0 and below name process groups, not one process.
  if (pid > INT_MAX) return true;
  if (pid <= 0) return false;
  // Signal 0 checks without sending: EPERM is a process that lives under another user.
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}
