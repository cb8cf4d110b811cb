// Ending a run from outside the window. SIGTERM, SIGINT and SIGHUP (a closed terminal) ask the
// main loop to end the run as a closed window does, so that a recording is closed whole. The
// main loop ends the same way when its standard output is closed.
#pragma once

// Installs the handlers; SIGPIPE is ignored from then on, so that a closed standard output
// shows as a failed write instead of killing the program.
void CatchStopSignals();
bool StopRequested();
void RequestStop();
void ClearStopRequest();
