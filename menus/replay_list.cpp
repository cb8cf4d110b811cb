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
#include "profile/replay_shelf.h"

namespace {
constexpr int kPanelLeft = 8, kPanelTop = 8, kPanelRight = 632, kPanelBottom = 472;
constexpr int kHeadingY = 16;
constexpr int kFirstRowY = 52;
constexpr int kRowStep = 22;
constexpr int kNoteY = 394;
constexpr int kKeysY = 440;
// Columns of a line.
// Columns of a line: where each begins at the least; a longer text before it (the Japanese
// lines are wider) pushes it on.
constexpr int kDateX = 16, kKindX = 140, kEndX = 256, kLengthX = 326, kKeptX = 362, kTallyX = 398;
constexpr int kColumnGap = 8;

// Draws `text` at `x` or after the last column drawn, whichever is further; returns where the
// next column may begin.
int DrawColumn(int x, int after, int y, const char* text, uint32_t colour, FontHandle font) {
  int at = std::max(x, after);
  DrawTextWithFont(at, y, text, colour, font, 0);
  return at + MeasureTextWithFont(text, static_cast<int>(std::strlen(text)), font) + kColumnGap;
}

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

int BitCount(unsigned bits) {
  int count = 0;
  for (; bits != 0; bits &= bits - 1) ++count;
  return count;
}
}  // namespace

ReplayList::ReplayList(GameContext&) {
  font_ = CreateFontToHandle("Georgia", 13, 4, kFontTypeAntialiasedEdge);
  headingFont_ = CreateFontToHandle("Georgia", 20, 6, kFontTypeAntialiasedEdge);
}

ReplayList::~ReplayList() = default;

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

void ReplayList::Reopen(GameContext& game) {
  watchRequest = -1;
  askingDelete = false;
  cursor = std::clamp(cursor, 0, std::max(0, game.profile.replays.count() - 1));
  Follow();
  game.ChangeScene(SceneReplays);
  game.bgm->PlayMusic(MusicTitle);
}

// Keeps the cursor's line on the screen.
void ReplayList::Follow() {
  if (cursor < top) top = cursor;
  if (cursor >= top + kRows) top = cursor - kRows + 1;
  top = std::max(top, 0);
}

void ReplayList::Update(GameContext& game) {
  const Input& input = *game.input;
  ReplayShelf& shelf = game.profile.replays;
  int count = shelf.count();
  if (askingDelete) {
    // Asked once: the delete button again deletes, any other button keeps the run.
    if (input.IsNewlyPressed(ButtonOptions)) {
      askingDelete = false;
      if (shelf.Remove(cursor)) {
        game.sound->PlayEffect(EffectOk);
        cursor = std::clamp(cursor, 0, std::max(0, shelf.count() - 1));
        Follow();
      } else {
        game.sound->PlayEffect(EffectCancel);
      }
      return;
    }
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
  const ShelfEntry& entry = shelf.entry(cursor);
  if (input.IsNewlyPressed(ButtonFocus)) {
    if (entry.damaged) {
      game.sound->PlayEffect(EffectCancel);
    } else {
      game.sound->PlayEffect(EffectOk);
      watchRequest = cursor;
    }
  } else if (input.IsNewlyPressed(ButtonReplays)) {
    game.sound->PlayEffect(shelf.ToggleKept(cursor) ? EffectOk : EffectCancel);
  } else if (input.IsNewlyPressed(ButtonOptions)) {
    game.sound->PlayEffect(EffectCursor);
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
  if (shelf.count() == 0) {
    DrawCentredText(GameText(language, TextNoReplays), font_, kFirstRowY + 2 * kRowStep, dim);
  }
  for (int row = 0; row < kRows && top + row < shelf.count(); ++row) {
    int i = top + row;
    const ShelfEntry& entry = shelf.entry(i);
    int y = kFirstRowY + row * kRowStep;
    if (i == cursor) {
      SetBlend(kBlendAlpha, 96);
      FillBox(kPanelLeft + 4, y - 3, kPanelRight - 4, y + kRowStep - 5, PackColor(80, 110, 200), 1);
      SetBlend(kBlendNone, 255);
    }
    uint32_t colour = i == cursor ? white : dim;
    ReplayShelf::DescribeStart(entry, text, sizeof text);
    int next = DrawColumn(kDateX, 0, y, text, colour, font_);
    if (entry.practiceSpell == 0) {
      std::snprintf(text, sizeof text, "%s", GameText(language, TextReplayFullFight));
    } else {
      std::snprintf(text, sizeof text, GameText(language, TextReplayPractice), entry.practiceSpell);
    }
    if (!entry.damaged) next = DrawColumn(kKindX, next, y, text, colour, font_);
    next = DrawColumn(kEndX, next, y, GameText(language, EndText(entry)), colour, font_);
    if (entry.damaged) {
      if (entry.kept) DrawColumn(kKeptX, next, y, GameText(language, TextReplayKept), gold, font_);
      continue;
    }
    int seconds = static_cast<int>(entry.passes / 60);
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    next = DrawColumn(kLengthX, next, y, text, colour, font_);
    if (entry.kept)
      next = DrawColumn(kKeptX, next, y, GameText(language, TextReplayKept), gold, font_);
    // A run cut short kept no tally: only how long it ran is known.
    if (entry.whole) {
      std::snprintf(text, sizeof text, GameText(language, TextReplayTally),
                    BitCount(entry.tally.captured), entry.tally.grazes, entry.tally.livesLost,
                    entry.tally.continues);
      DrawColumn(kTallyX, next, y, text, colour, font_);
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
    int note = noteText >= 0             ? noteText
               : entry.damaged           ? TextReplayDamagedNote
               : shelf.IsForeign(cursor) ? TextReplayForeign
                                         : -1;
    if (note >= 0)
      DrawCentredText(GameText(language, static_cast<TextId>(note)), font_, kNoteY, gold);
  }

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
