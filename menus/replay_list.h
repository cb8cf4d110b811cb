// The list of kept runs, newest first, one line a run with its summary: when it was played,
// a full fight or the practice of a spell, how it ended, how long it ran, what it captured and
// lost. Up and down choose, the focus button watches (the shell's viewer takes over), the
// replays button marks or unmarks a run to keep, the options button deletes it (asking once),
// the pause button goes back where the list was opened from. Every button has a pad button.
// Left and right turn the list a page of kRows at a time; with more than one, the heading
// says which page shows.
#pragma once

#include "game/game_context.h"
#include "platform/platform.h"

class ReplayList {
 public:
  static constexpr int kRows = 15;  // lines on the screen at once

  explicit ReplayList(GameContext& game);
  virtual ~ReplayList();

  // Opens the list, the cursor on the newest run; `from` is the scene the pause button returns to.
  void Open(GameContext& game, SceneId from);
  // Back from watching: the list as it was, with the title's music.
  void Reopen(GameContext& game);
  void Update(GameContext& game);
  void Draw(GameContext& game);

  int cursor = 0;
  int top = 0;  // the first line shown
  bool askingDelete = false;
  SceneId returnTo = SceneTitle;
  // The run the player chose to watch, for the shell to take up (then -1 again).
  int watchRequest = -1;
  // A line about the chosen run, shown until the cursor moves (the run could not be read).
  int noteText = -1;

  // A line's columns, each as wide as its widest value (a four-digit graze count included), so
  // that no column moves from one line to the next.
  enum Column {
    ColumnDate,
    ColumnKind,
    ColumnEnd,
    ColumnLength,
    ColumnKept,
    ColumnCaptured,
    ColumnGrazes,
    ColumnLost,
    ColumnContinues,
    kColumns
  };
  int columnX[kColumns] = {};

 private:
  void Follow();
  void PlaceColumns(Language language);
  FontHandle font_ = -1;
  FontHandle headingFont_ = -1;
  int columnsLanguage_ = -1;  // the language the columns were placed for
};
