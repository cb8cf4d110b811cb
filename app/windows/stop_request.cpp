#include "app/stop_request.h"

#include <windows.h>

#include <atomic>

namespace {
std::atomic<bool> gStopRequested{false};

// Ctrl+C, Ctrl+Break, the console window closed, the player logging off or the machine shutting
// down: each asks the main loop to end the run as a closed window does. The handler runs on a
// thread of its own; for the last three Windows ends the process once it returns, so it waits
// there while the main loop closes the recording and the program exits.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  gStopRequested = true;
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    Sleep(INFINITE);
  }
  return TRUE;
}
}  // namespace

void CatchStopSignals() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }
// A closed pipe shows as a failed write on Windows already.
void IgnoreClosedOutput() {}
bool StopRequested() { return gStopRequested; }
void RequestStop() { gStopRequested = true; }
void ClearStopRequest() { gStopRequested = false; }
