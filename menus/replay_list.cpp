/*
 * Lists the runs on the replay shelf a page at a time and lets the player watch, keep or delete
 * the chosen one. Update moves the cursor and acts on the shelf by index, so the cursor is clamped
 * again where the shelf may have shrunk, and the page is worked out from it. Watching is only
 * requested here, through watchRequest; Reopen clears that request on the way back. Draw places
 * the columns when the language differs from the one they were last measured for, then lays out
 * the rows, a note about the chosen run and the key line.
 */
#include "menus/replay_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "audio/bgm.h"
#include "audio/sound.h"
#include "core/helpers.h"
#include "core/texts.h"
#include "input/input.h"
#include "menus/key_hints.h"
#include "menus/title.h"
#include "replay/files/replay_shelf.h"

namespace {
constexpr int kPanelLeft = 8, kPanelTop = 8, kPanelRight = 632, kPanelBottom = 472;
constexpr int kHeadingY = 16;
constexpr int kFirstRowY = 52;
// Fifteen rows from y = 52 put the last at 52 + 14 * 22 = 360, ending before the note at 394. A
// larger kRows or step has to keep clear of that line.
constexpr int kRowStep = 22;
constexpr int kNoteY = 394;
constexpr int kKeysY = 440;
// Columns of a line: the first at kDateX, then each after the widest value of the one before
// and a gap; the gaps narrow (to kMinColumnGap) for a language whose lines would not fit.
constexpr int kDateX = 16;
constexpr int kColumnGap = 10, kMinColumnGap = 4;

int Width(const char* text, FontHandle font) {
  // The length handed over is in bytes, not characters, which matters for text with multi-byte
  // characters.
  return MeasureTextWithFont(text, static_cast<int>(std::strlen(text)), font);
}

// Draws `text` at `x` or after the last column drawn, whichever is further (a value wider than
// any the column was placed for pushes on rather than overlap); returns where that one ends.
int DrawColumn(int x, int after, int y, const char* text, uint32_t colour, FontHandle font) {
  int at = std::max(x, after);
  DrawTextWithFont(at, y, text, colour, font, 0);
  // The minimum gap is part of the returned position. PlaceColumns leaves at least that much too,
  // so a value no wider than its column does not move the next one. With x = 200, after = 210 and
  // a text 60 wide, it draws at 210 and returns 274.
  return at + Width(text, font) + kMinColumnGap;
}

// The widest a format with one number shows, for numbers of up to `digits` digits in the font
// (whichever digit is widest).
int WidestNumber(const char* format, int digits, FontHandle font) {
  int widest = 0;
  for (int d = 0; d <= 9; ++d) {
    int value = 0;
    // Repeats one digit: d = 8 with four digits gives 8888. For d = 0 the value stays 0 and is
    // measured as a single digit.
    for (int k = 0; k < digits; ++k) value = value * 10 + d;
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    widest = std::max(widest, Width(text, font));
  }
  return widest;
}

// The order of the tests matters: the tally's ending is read only for a run that is neither
// damaged nor incomplete. A tally that itself says Cut gets the same text as an incomplete run.
TextId EndText(const ShelfEntry& entry) {
  if (entry.damaged) return TextReplayDamaged;
  if (!entry.whole) return TextReplayCut;
  switch (entry.tally.end) {
    case RunEnd::Cleared:
      return TextReplayCleared;
    case RunEnd::GameOver:
      return TextReplayGameOver;
    case RunEnd::GivenUp:
      return TextReplayGivenUp;
    case RunEnd::Cut:
      break;
  }
  return TextReplayCut;
}

// Why a mark or a delete did nothing, for the foot line.
TextId ProblemNote(ShelfProblem problem) {
  switch (problem) {
    case ShelfProblem::FolderReadOnly:
      return TextReplayFolderReadOnly;
    case ShelfProblem::FileGone:
      return TextReplayFileGone;
    case ShelfProblem::TooManyMarked:
      return TextReplayTooManyMarked;
    // These two have no text of their own and share the general note. Without a default label, a
    // compiler can warn when a new problem is not handled here.
    case ShelfProblem::None:
    case ShelfProblem::Failed:
      break;
  }
  return TextReplayNotChanged;
}

int BitCount(unsigned bits) {
  int count = 0;
  // Clears the lowest set bit on each turn, so the loop runs once per set bit: 10110 becomes
  // 10100, then 10000, then 0, giving 3.
  for (; bits != 0; bits &= bits - 1) ++count;
  return count;
}
}  // namespace

ReplayList::ReplayList(GameContext&) {
  font_ = CreateFontToHandle("Georgia", 13, 4, kFontTypeAntialiasedEdge);
  headingFont_ = CreateFontToHandle("Georgia", 20, 6, kFontTypeAntialiasedEdge);
}

ReplayList::~ReplayList() = default;

// Starts afresh at the first line, dropping any question, request or note left from an earlier
// visit. Reopen, by contrast, keeps the cursor, the note and returnTo.
void ReplayList::Open(GameContext& game, SceneId from) {
  game.sound->PlayEffect(EffectOk);
  returnTo = from;
  cursor = 0;
  top = 0;
  askingDelete = false;
  watchRequest = -1;
  noteText = -1;
  game.ChangeScene(SceneReplays);
}

// Measures the widest text expected in a column, then spreads the room left over as equal gaps. It
// needs font_, and has to run before rows are drawn in a new language.
void ReplayList::PlaceColumns(Language language) {
  int widths[kColumns] = {};
  for (char d = '0'; d <= '9'; ++d) {
    char date[] = "0000-00-00 00:00", length[] = "00:00";
    // Only the zeros of the template are replaced, so the separators stay in the measured text.
    // The templates are declared inside the loop and start from zeros again for the next digit.
    for (char& c : date) c = c == '0' ? d : c;
    for (char& c : length) c = c == '0' ? d : c;
    widths[ColumnDate] = std::max(widths[ColumnDate], Width(date, font_));
    widths[ColumnLength] = std::max(widths[ColumnLength], Width(length, font_));
  }
  widths[ColumnKind] = Width(GameText(language, TextReplayFullFight), font_);
  for (int spell = 1; spell <= kSpells; ++spell) {
    char kind[64];
    std::snprintf(kind, sizeof kind, GameText(language, TextReplayPractice), spell);
    widths[ColumnKind] = std::max(widths[ColumnKind], Width(kind, font_));
  }
  // These are the texts EndText can return. A new ending has to be added here as well, or its text
  // may push the later columns along.
  for (TextId end : {TextReplayCleared, TextReplayGameOver, TextReplayGivenUp, TextReplayCut,
                     TextReplayDamaged}) {
    widths[ColumnEnd] = std::max(widths[ColumnEnd], Width(GameText(language, end), font_));
  }
  widths[ColumnKept] = Width(GameText(language, TextReplayKept), font_);
  widths[ColumnCaptured] = WidestNumber(GameText(language, TextReplayCapturedCount), 1, font_);
  widths[ColumnGrazes] = WidestNumber(GameText(language, TextReplayGrazeCount), 4, font_);
  widths[ColumnLost] = WidestNumber(GameText(language, TextReplayLostCount), 2, font_);
  widths[ColumnContinues] = WidestNumber(GameText(language, TextReplayContinueCount), 2, font_);
  int sum = 0;
  for (int width : widths) sum += width;
  int room = kPanelRight - 8 - kDateX - sum;
  // Nine columns have eight gaps. If the widths add up to 560, the room is 632 - 8 - 16 - 560 = 48
  // and the gap is 6. When the room is too small or negative, the gap stays at 4 and the columns
  // may run past the right margin.
  int gap = std::clamp(room / (kColumns - 1), kMinColumnGap, kColumnGap);
  int x = kDateX;
  for (int c = 0; c < kColumns; ++c) {
    columnX[c] = x;
    x += widths[c] + gap;
  }
  columnsLanguage_ = static_cast<int>(language);
}

void ReplayList::Reopen(GameContext& game) {
  watchRequest = -1;
  askingDelete = false;
  // The inner max keeps the upper bound from being -1 on an empty shelf, since std::clamp needs
  // its bounds in order. The cursor is then 0.
  cursor = std::clamp(cursor, 0, std::max(0, game.profile.replays.count() - 1));
  Follow();
  game.ChangeScene(SceneReplays);
  game.bgm->PlayMusic(MusicTitle);
}

// Shows the page the cursor's line is on.
void ReplayList::Follow() { top = std::max(cursor, 0) / kRows * kRows; }

void ReplayList::Update(GameContext& game) {
  const Input& input = *game.input;
  ReplayShelf& shelf = game.profile.replays;
  int count = shelf.count();
  // The question takes all input until it is answered. The cursor cannot move meanwhile, so the
  // answer applies to the run that was asked about.
  if (askingDelete) {
    // Asked once: the delete button again deletes, any other button keeps the run.
    if (input.IsNewlyPressed(ButtonOptions)) {
      askingDelete = false;
      if (shelf.Remove(cursor)) {
        game.sound->PlayEffect(EffectOk);
        // After the removal the same index holds the following run, if there is one. Deleting the
        // last line moves the cursor up by one, and Follow may then turn back a page.
        cursor = std::clamp(cursor, 0, std::max(0, shelf.count() - 1));
        Follow();
      } else {
        game.sound->PlayEffect(EffectCancel);
        noteText = ProblemNote(shelf.problem);
      }
      return;
    }
    // The options button was dealt with above, so a press found here is a refusal. The pause
    // button also only withdraws the question and does not leave the list.
    for (int b = 0; b < kButtonsPerPad; ++b) {
      if (input.IsNewlyPressed(b)) {
        askingDelete = false;
        game.sound->PlayEffect(EffectCancel);
        return;
      }
    }
    return;
  }
  if (input.IsNewlyPressed(ButtonPause)) {
    game.sound->PlayEffect(EffectCancel);
    game.ChangeScene(returnTo);
    return;
  }
  // Tested after the pause button, so that an empty list can still be left, and before the code
  // below, which needs an entry at the cursor.
  if (count == 0) return;
  if (input.StepsCursor(ButtonUp) && cursor > 0) {
    --cursor;
    noteText = -1;
    game.sound->PlayEffect(EffectCursor);
  }
  if (input.StepsCursor(ButtonDown) && cursor < count - 1) {
    ++cursor;
    noteText = -1;
    game.sound->PlayEffect(EffectCursor);
  }
  // A page at a time, left and right.
  if (input.StepsCursor(ButtonLeft) && cursor > 0) {
    cursor = std::max(0, cursor - kRows);
    noteText = -1;
    game.sound->PlayEffect(EffectCursor);
  }
  if (input.StepsCursor(ButtonRight) && cursor < count - 1) {
    cursor = std::min(count - 1, cursor + kRows);
    noteText = -1;
    game.sound->PlayEffect(EffectCursor);
  }
  Follow();
  // Read after the moves, so a button pressed in the same update acts on the newly chosen line. At
  // most one of the actions below happens per update, watching first.
  const ShelfEntry& entry = shelf.entry(cursor);
  if (input.IsNewlyPressed(ButtonFocus)) {
    if (entry.damaged) {
      game.sound->PlayEffect(EffectCancel);
    } else {
      game.sound->PlayEffect(EffectOk);
      watchRequest = cursor;
    }
  } else if (input.IsNewlyPressed(ButtonReplays)) {
    bool changed = shelf.ToggleKept(cursor);
    game.sound->PlayEffect(changed ? EffectOk : EffectCancel);
    if (!changed) {
      noteText = ProblemNote(shelf.problem);
      // A run whose file is gone has left the list.
      cursor = std::clamp(cursor, 0, std::max(0, shelf.count() - 1));
      Follow();
    }
  } else if (input.IsNewlyPressed(ButtonOptions)) {
    game.sound->PlayEffect(EffectCursor);
    // Only raises the question. The press that raised it cannot also confirm it, because the
    // answer is read at the top of a later Update.
    askingDelete = true;
  }
}

void ReplayList::Draw(GameContext& game) {
  const ReplayShelf& shelf = game.profile.replays;
  const Settings& settings = game.profile.settings;
  Language language = settings.language;
  uint32_t white = PackColor(255, 255, 255);
  uint32_t dim = PackColor(170, 178, 200);
  uint32_t gold = PackColor(255, 224, 128);

  // Opaque: the title's lettering must not show through the lines.
  DrawImage(0, 0, game.title->titlePicture, 0);
  SetBlend(kBlendNone, 255);
  FillBox(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom, PackColor(0, 0, 0), 1);
  DrawCentredText(GameText(language, TextReplays), headingFont_, kHeadingY, white);

  char text[256];
  // Rounds up, so a partly filled last page counts: 31 runs give (31 + 14) / 15 = 3 pages.
  int pages = (shelf.count() + kRows - 1) / kRows;
  if (pages > 1) {
    std::snprintf(text, sizeof text, GameText(language, TextReplayPage), top / kRows + 1, pages);
    DrawTextWithFont(kPanelRight - 12 - Width(text, font_), kHeadingY + 4, text, dim, font_, 0);
  }
  if (columnsLanguage_ != static_cast<int>(language)) PlaceColumns(language);
  if (shelf.count() == 0) {
    DrawCentredText(GameText(language, TextNoReplays), font_, kFirstRowY + 2 * kRowStep, dim);
  }
  for (int row = 0; row < kRows && top + row < shelf.count(); ++row) {
    int i = top + row;
    const ShelfEntry& entry = shelf.entry(i);
    int y = kFirstRowY + row * kRowStep;
    if (i == cursor) {
      // The blend is set for the band alone and put back before the row's text is drawn.
      SetBlend(kBlendAlpha, 96);
      FillBox(kPanelLeft + 4, y - 3, kPanelRight - 4, y + kRowStep - 5, PackColor(80, 110, 200), 1);
      SetBlend(kBlendNone, 255);
    }
    uint32_t colour = i == cursor ? white : dim;
    ReplayShelf::DescribeStart(entry, text, sizeof text);
    // Starting from 0 lets the date stand at its own column; from here on, next carries the end of
    // the last value drawn, and a skipped column leaves it unchanged.
    int next = DrawColumn(columnX[ColumnDate], 0, y, text, colour, font_);
    if (entry.practiceSpell == 0) {
      std::snprintf(text, sizeof text, "%s", GameText(language, TextReplayFullFight));
    } else {
      std::snprintf(text, sizeof text, GameText(language, TextReplayPractice), entry.practiceSpell);
    }
    if (!entry.damaged) next = DrawColumn(columnX[ColumnKind], next, y, text, colour, font_);
    next =
        DrawColumn(columnX[ColumnEnd], next, y, GameText(language, EndText(entry)), colour, font_);
    const char* kept = GameText(language, TextReplayKept);
    // A damaged run shows its date, its ending and perhaps the keep mark; its kind, length and
    // counts are left out.
    if (entry.damaged) {
      if (entry.kept) DrawColumn(columnX[ColumnKept], next, y, kept, gold, font_);
      continue;
    }
    // Sixty passes count as one second: 5430 passes are 90 seconds, shown as 1:30. Minutes are not
    // split into hours, so a very long run can outgrow the column and push the next value along.
    int seconds = static_cast<int>(entry.passes / 60);
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    next = DrawColumn(columnX[ColumnLength], next, y, text, colour, font_);
    if (entry.kept) next = DrawColumn(columnX[ColumnKept], next, y, kept, gold, font_);
    // A run cut short kept no tally: only how long it ran is known.
    if (!entry.whole) continue;
    // The counts, the formats and the columns from ColumnCaptured onward must stay in the same
    // order, since one index k serves all three.
    const int counts[] = {BitCount(entry.tally.captured), entry.tally.grazes, entry.tally.livesLost,
                          entry.tally.continues};
    const TextId formats[] = {TextReplayCapturedCount, TextReplayGrazeCount, TextReplayLostCount,
                              TextReplayContinueCount};
    for (int k = 0; k < 4; ++k) {
      std::snprintf(text, sizeof text, GameText(language, formats[k]), counts[k]);
      next = DrawColumn(columnX[ColumnCaptured + k], next, y, text, colour, font_);
    }
  }

  // About the chosen run: the question before a delete, or what the player should know.
  if (askingDelete) {
    char key[32];
    NameActionControl(settings, ActionOptions, game.input->padUsedLast, key, sizeof key);
    std::snprintf(text, sizeof text, GameText(language, TextReplayDeleteAsk), key);
    DrawCentredText(text, font_, kNoteY, gold);
  } else if (cursor < shelf.count()) {
    const ShelfEntry& entry = shelf.entry(cursor);
    // The result of the last action comes first, then damage, then the foreign mark. -1 stands for
    // no note, which is why the test below accepts 0 as a text.
    int note = noteText >= 0             ? noteText
               : entry.damaged           ? TextReplayDamagedNote
               : shelf.IsForeign(cursor) ? TextReplayForeign
                                         : -1;
    if (note >= 0)
      DrawCentredText(GameText(language, static_cast<TextId>(note)), font_, kNoteY, gold);
  }

  // Four separate buffers, because the names must all exist together when the one format takes
  // them. They are passed in the order watch, keep, delete, back, which the text in each language
  // has to follow.
  char watch[32], keep[32], remove[32], back[32];
  bool pad = game.input->padUsedLast;
  NameActionControl(settings, ActionFocus, pad, watch, sizeof watch);
  NameActionControl(settings, ActionReplays, pad, keep, sizeof keep);
  NameActionControl(settings, ActionOptions, pad, remove, sizeof remove);
  NameActionControl(settings, ActionPause, pad, back, sizeof back);
  std::snprintf(text, sizeof text, GameText(language, TextReplayListKeys), watch, keep, remove,
                back);
  SetBlend(kBlendAlpha, 160);
  DrawCentredText(text, font_, kKeysY, white);
  SetBlend(kBlendNone, 255);
}
