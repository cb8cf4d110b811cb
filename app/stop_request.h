// Ending a run from outside the window. SIGTERM, SIGINT and SIGHUP (a closed terminal), and on
// Windows the console's control events, ask the main loop to end the run as a closed window does,
// so that a recording is closed whole. The main loop ends the same way when its standard output is
// closed.
#pragma once

// Installs the handlers; SIGPIPE is ignored from then on, so that a closed standard output
// shows as a failed write instead of killing the program.
void CatchStopSignals();
// A closed standard output or error shows as a failed write, never as a killed program.
void IgnoreClosedOutput();
bool StopRequested();
void RequestStop();
void ClearStopRequest();
