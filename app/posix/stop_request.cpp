#include "app/stop_request.h"

#include <csignal>
#include <initializer_list>

namespace {
volatile std::sig_atomic_t gStopRequested = 0;

// The same signal may come more than once (`timeout` passes it on to its child and to the
// child's group): every one of them just asks for the stop.
extern "C" void OnStopSignal(int) { gStopRequested = 1; }
}  // namespace

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted calls resume; the loop looks at the request once per pass.
  action.sa_flags = SA_RESTART;
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) sigaction(signalNumber, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

void IgnoreClosedOutput() { std::signal(SIGPIPE, SIG_IGN); }

bool StopRequested() { return gStopRequested != 0; }
void RequestStop() { gStopRequested = 1; }
void ClearStopRequest() { gStopRequested = 0; }
