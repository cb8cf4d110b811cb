// The one seam of the game in a web page (web_main.cpp) for a second browser program built
// from the same sources: the probe of the browser tests and figures (tests/web/web_probe.cpp),
// which adds what they watch (the game's state, screenshots at chosen updates, frame times)
// and the options that ask for it. The game's own program has no probe: gWebProbe stays null
// and nothing of it is linked in.
#pragma once

#include <cstddef>

class ReplayViewer;
class WebBackend;
struct MainLoopState;

// What the page's program runs, for the probe to read.
struct WebRunView {
  const MainLoopState* loop = nullptr;
  const ReplayViewer* viewer = nullptr;
  WebBackend* backend = nullptr;
};

// One pass of the game's main loop as an animation frame ran it.
struct WebPass {
  double startMs = 0, endMs = 0;  // emscripten_get_now() around the pass
  bool inAGame = false;           // a game was on as it began
  bool goesOn = true;             // false: the replay ran out or parted from its recording
  size_t read = 0;                // pictures and effects the pass itself read
};

struct WebProbe {
  // An argument the game does not know, at argv[at]: how many arguments the probe takes from
  // there, 0 if it does not know it either, -1 for a bad one (the probe says why).
  int (*option)(int argc, char** argv, int at);
  // The options read, the replay (if any) loaded, the backend in place; false: options that
  // cannot go together (the probe says why).
  bool (*begin)(const WebRunView& run);
  void (*afterPass)(const WebPass& pass);
  // The replay's last digest is printed; the game shuts down next.
  void (*replayEnded)();
};

// Null in the game's program; the probe's file sets it as the program loads.
extern const WebProbe* gWebProbe;
