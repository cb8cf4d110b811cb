// The options screen, a scene of its own reached from the title with the options button: the
// player's settings, the controls (rebound by pressing the new key or pad button), and the
// list that starts spell practice. It is drawn on an opaque panel over the title's sky and sea,
// a mark at the chosen line, and moves like the game's menus. Every change takes effect
// at once and is written to the settings file soon after.
#pragma once

#include "core/texts.h"
#include "platform/platform.h"
#include "profile/settings.h"

struct GameContext;

class OptionsScreen {
 public:
  enum class Page { Main, Controls, Practice };
  // The main page's lines, top to bottom. A line the platform does not offer (the window's
  // choices in the page) is neither shown nor reached; a new line is one more name here, its
  // label in kMainLabels and its value in MainValue.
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
  // The practice page: the five spells, how a practice opens, then back.
  static constexpr int kLinePracticeOpening = 5;
  static constexpr int kLinePracticeBack = 6;
  static constexpr int kPracticeLines = 7;

  static constexpr int kVolumeStep = 5;
  static constexpr int kCaptureFrames = 300;  // a rebinding waits five seconds for its key
  static constexpr int kNoteFrames = 240;

  explicit OptionsScreen(GameContext& game);
  virtual ~OptionsScreen();

  void Open(GameContext& game);  // from the title
  // Straight to the practice page with spell 1..5's line chosen: where a practice's result
  // leads back to.
  void OpenAtPractice(GameContext& game, int spell);
  void Update(GameContext& game);
  void Draw(GameContext& game);
  // Whether the main page shows `line` on this platform.
  static bool Shown(int line);

  Page page = Page::Main;
  int cursor = 0;                // the highlighted line: a MainLine on the main page
  int capturing = -1;            // the action waiting for its new key or pad button, or -1
  int captureFrames = 0;         // updates since the rebinding began
  bool confirmingReset = false;  // the reset line was confirmed once and asks again
  bool waitForRelease = false;   // nothing is read until every key and pad button is up
  bool rebindingAllowed = true;  // off while a run is recorded or replayed: keys are not in it
  char note[160] = {};           // what the last action did, shown at the foot of the screen
  int noteFrames = 0;

  // The sizes of the screen's three fonts.
  static constexpr int kHeadingSize = 24;
  static constexpr int kLineSize = 18;
  static constexpr int kSmallSize = 15;
  static constexpr int kLineHeight = 28;  // from one line of a page to the next
  // The widest a centred line (a prompt, a note, the foot) is drawn whole; a longer one is cut.
  static constexpr int kCentredRoom = 536;

 private:
  int LineCount() const;
  void MoveCursor(int step);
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

  void DrawBackdrop(GameContext& game);
  void DrawMain(GameContext& game);
  void DrawControls(GameContext& game);
  void DrawPractice(GameContext& game);
  void DrawFoot(GameContext& game);
  // One line of a page: the mark and a band `height` high where it is highlighted, the label
  // at the left and the value (if any) at the right, in the smaller font or cut short where it
  // would meet the label.
  void DrawLine(int index, int y, const char* label, const char* value, int height = kLineHeight);
  const char* MainValue(GameContext& game, int line, char* buffer, size_t size) const;
  const char* Text(const GameContext& game, TextId id) const;

  FontHandle headingFont_ = -1;
  FontHandle lineFont_ = -1;
  FontHandle smallFont_ = -1;
  ImageHandle spellNames_[5] = {-1, -1, -1, -1, -1};
};
