// The options screen, a scene of its own reached from the title with the options button: the
// player's settings, the controls (rebound by pressing the new key or pad button), and the
// list that starts spell practice. It looks and moves like the game's menus. Every change
// takes effect at once and is written to the settings file soon after.
#pragma once

#include "core/texts.h"
#include "platform/platform.h"

struct GameContext;

class OptionsScreen {
 public:
  enum class Page { Main, Controls, Practice };
  enum MainLine {
    LineDisplay,
    LineWindowSize,
    LinePicture,
    LineVsync,
    LineMusic,
    LineEffects,
    LineLanguage,
    LineControls,
    LinePractice,
    LineReplays,
    LineBackToTitle,
    kMainLines
  };
  // The controls page lists the actions in their order, then these two.
  static constexpr int kLineResetControls = kActions;
  static constexpr int kLineControlsBack = kActions + 1;
  static constexpr int kControlLines = kActions + 2;
  // The practice page: the five spells, then back.
  static constexpr int kLinePracticeBack = 5;
  static constexpr int kPracticeLines = 6;

  static constexpr int kVolumeStep = 5;
  static constexpr int kCaptureFrames = 300;  // a rebinding waits five seconds for its key
  static constexpr int kNoteFrames = 240;

  explicit OptionsScreen(GameContext& game);
  virtual ~OptionsScreen();

  void Open(GameContext& game);  // from the title
  void Update(GameContext& game);
  void Draw(GameContext& game);

  Page page = Page::Main;
  int cursor = 0;
  int capturing = -1;            // the action waiting for its new key or pad button, or -1
  int captureFrames = 0;         // updates since the rebinding began
  bool waitForRelease = false;   // nothing is read until every key and pad button is up
  bool rebindingAllowed = true;  // off while a run is recorded or replayed: keys are not in it
  char note[160] = {};           // what the last action did, shown at the foot of the screen
  int noteFrames = 0;

 private:
  int LineCount() const;
  void Change(GameContext& game, int step);
  void Confirm(GameContext& game);
  void Back(GameContext& game);
  void Changed(GameContext& game);
  void StartCapture(GameContext& game, int action);
  void UpdateCapture(GameContext& game);
  void BindKey(GameContext& game, int scanCode);
  void BindPadBit(GameContext& game, int bit);
  void EndCapture(GameContext& game, bool bound);
  void Note(GameContext& game, TextId format, const char* first = "", const char* second = "");

  void DrawMain(GameContext& game);
  void DrawControls(GameContext& game);
  void DrawPractice(GameContext& game);
  void DrawLine(GameContext& game, int index, int y, const char* label, const char* value,
                FontHandle valueFont);
  const char* Text(const GameContext& game, TextId id) const;

  FontHandle smallFont_ = -1;
  ImageHandle spellNames_[5] = {-1, -1, -1, -1, -1};
};
