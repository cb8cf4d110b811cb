#include "menus/options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "game/game_context.h"
#include "input/input.h"
#include "menus/key_hints.h"
#include "menus/replay_list.h"
#include "menus/title.h"
#include "platform/shift_jis.h"
#include "profile/apply_settings.h"
#include "profile/key_names.h"

namespace {
// The name of an action of the controls page. The first actions' names follow one another;
// later ones were added at the texts' end.
TextId ActionTextId(int action) {
  if (action == ActionReplays) return TextActionReplays;
  return static_cast<TextId>(TextActionUp + action);
}

// Layout, in canvas pixels. The panel leaves the title's sky and sea showing round it; it is
// opaque, so that none of the title's lettering shows through the lines. Every line sits on
// whole pixels so that the text stays sharp at 1x.
constexpr int kPanelLeft = 40, kPanelTop = 14, kPanelRight = 600, kPanelBottom = 466;
constexpr int kHeadingY = 24;
constexpr int kRuleY = 58;  // the gold rule under the heading
constexpr int kFirstLineY = 72;
constexpr int kLineStep = OptionsScreen::kLineHeight;
constexpr int kMarkX = 78;  // the cursor mark's centre
constexpr int kLabelX = 96;
constexpr int kValueRight = 560;
constexpr int kValueGap = 16;  // at least this between a label and its value
constexpr int kBandLeft = 62, kBandRight = 578;
// The practice page: a caption under the heading, then each spell on two rows (its number and
// name, then its record), then single lines.
constexpr int kCaptionY = 66;
constexpr int kFirstSpellY = 92;
constexpr int kSpellStep = 48;
constexpr int kRecordOffset = 25;  // under the label's line box
constexpr int kSpellStripWidth = 256;
constexpr int kSpellStripsAcross = 4;
constexpr int kPromptY = 392;
constexpr int kFootY = 434;
constexpr int kTextRoom = OptionsScreen::kCentredRoom;

// The game's colours: the title's white with its gold edge for the heading, its pale blues with
// the night's navy edge for the lines.
constexpr uint32_t kWhite = 0xffffff;
constexpr uint32_t kNavy = 0x0a0f29;
constexpr uint32_t kGold = 0x78541e;
constexpr uint32_t kPaleGold = 0xffe29a;
constexpr uint32_t kPaleBlue = 0xb3bfe6;
constexpr uint32_t kMistBlue = 0x8c9acb;
constexpr uint32_t kPanelBlue = 0x0a0f29;
constexpr uint32_t kBandBlue = 0x6f86d0;
constexpr uint32_t kRimBlue = 0x5a6aa8;
constexpr int kBandOpacity = 60;

int Wrap(int value, int count) { return (value % count + count) % count; }

constexpr Language kLanguageOrder[] = {Language::English, Language::EnglishEverywhere,
                                       Language::Japanese};
int LanguagePlace(Language language) {
  for (int i = 0; i < 3; ++i) {
    if (kLanguageOrder[i] == language) return i;
  }
  return 0;
}

constexpr TextId kMainLabels[OptionsScreen::kMainLines] = {
    TextDisplay,  TextWindowSize, TextPicture,       TextVsync,   TextMusicVolume, TextEffectVolume,
    TextLanguage, TextControls,   TextSpellPractice, TextReplays, TextBackToTitle,
};

int BitCount(int bits) {
  int count = 0;
  for (; bits != 0; bits &= bits - 1) ++count;
  return count;
}

int Width(const char* text, FontHandle font) {
  return MeasureTextWithFont(text, static_cast<int>(std::strlen(text)), font);
}

// `text` as it fits in `room` pixels of `font`: whole, or cut after a whole character with
// "..." added. The result is `text` itself or `buffer`.
const char* Fit(const char* text, FontHandle font, int room, char* buffer, size_t size) {
  if (Width(text, font) <= room || size < 4) return text;
  size_t kept = 0;
  for (size_t at = 0; text[at] != '\0';) {
    size_t next =
        at + (IsShiftJisLeadByte(static_cast<uint8_t>(text[at])) && text[at + 1] != '\0' ? 2 : 1);
    if (next + 4 > size) break;
    std::memcpy(buffer, text, next);
    std::memcpy(buffer + next, "...", 4);
    if (Width(buffer, font) > room) break;
    kept = next;
    at = next;
  }
  std::memcpy(buffer + kept, "...", 4);
  return buffer;
}

uint32_t Colour(uint32_t rgb) {
  return PackColor(static_cast<int>(rgb >> 16), static_cast<int>(rgb >> 8 & 255),
                   static_cast<int>(rgb & 255));
}

void Write(int x, int y, const char* text, FontHandle font, uint32_t colour, uint32_t edge) {
  DrawTextWithFont(x, y, text, Colour(colour), font, Colour(edge));
}

void DrawCentred(const char* text, FontHandle font, int y, uint32_t colour, uint32_t edge) {
  char cut[256];
  const char* shown = Fit(text, font, kTextRoom, cut, sizeof cut);
  Write(kCanvasWidth / 2 - Width(shown, font) / 2, y, shown, font, colour, edge);
}

// The cursor mark: a small gold diamond, whole pixels only.
void DrawMark(int centreX, int centreY) {
  constexpr int kRadius = 5;
  for (int row = -kRadius; row <= kRadius; ++row) {
    int half = kRadius - (row < 0 ? -row : row);
    FillBox(centreX - half, centreY + row, centreX + half + 1, centreY + row + 1, Colour(kPaleGold),
            1);
  }
}

// "LeftShift, Z   Pad Button2": the keys of an action, then its pad inputs.
void DescribeControls(const Settings& s, int action, char* out, size_t capacity) {
  size_t length = 0;
  out[0] = '\0';
  auto add = [&](const char* part) {
    int n = std::snprintf(out + length, capacity - length, "%s", part);
    if (n > 0) length = std::min(capacity - 1, length + static_cast<size_t>(n));
  };
  int written = 0;
  for (int key : s.keys[action]) {
    if (key < 0 || KeyName(key) == nullptr) continue;
    if (written++ > 0) add(", ");
    add(KeyName(key));
  }
  for (int i = 0; i < 31; ++i) {
    int bit = 1 << i;
    if ((s.padBits[action] & bit) == 0 || PadBitName(bit) == nullptr) continue;
    add(written++ > 0 ? "   Pad " : "Pad ");
    add(PadBitName(bit));
  }
  if (written == 0) add("-");
}

// "Up/Down: choose   Left/Right: change   Shift: confirm   Esc: back", from the player's own
// controls, the pad's while the pad is in hand.
void DescribeFoot(const Settings& s, bool pad, bool withChange, char* out, size_t size) {
  char first[32], second[32], pair[72], part[128];
  out[0] = '\0';
  auto add = [&](const char* text) {
    size_t used = std::strlen(out);
    if (used > 0 && used < size) std::snprintf(out + used, size - used, "  ");
    used = std::strlen(out);
    if (used < size) std::snprintf(out + used, size - used, "%s", text);
  };
  auto addPair = [&](int a, int b, TextId text) {
    NameActionControl(s, a, pad, first, sizeof first);
    NameActionControl(s, b, pad, second, sizeof second);
    std::snprintf(pair, sizeof pair, "%s/%s", first, second);
    std::snprintf(part, sizeof part, GameText(s.language, text), pair);
    add(part);
  };
  auto addOne = [&](int action, TextId text) {
    NameActionControl(s, action, pad, first, sizeof first);
    if (first[0] == '\0') return;
    std::snprintf(part, sizeof part, GameText(s.language, text), first);
    add(part);
  };
  addPair(ActionUp, ActionDown, TextFootChoose);
  if (withChange) addPair(ActionLeft, ActionRight, TextFootChange);
  addOne(ActionFocus, TextFootConfirm);
  addOne(ActionPause, TextFootBack);
}
}  // namespace

OptionsScreen::OptionsScreen(GameContext& game) {
  // The game's Latin letters, and a Gothic for the Japanese, whose strokes stay whole at these
  // sizes where the Mincho's thin ones vanish.
  auto font = [](int size, int thickness) {
    return CreateFontToHandle("Georgia/IPAexGothic", size, thickness, kFontTypeAntialiasedEdge);
  };
  headingFont_ = font(kHeadingSize, 6);
  lineFont_ = font(kLineSize, 4);
  smallFont_ = font(kSmallSize, 4);
  // The spells' names, as the play-field frame shows them.
  for (int k = 0; k < 5; ++k) {
    spellNames_[k] =
        CutSubImage((k % kSpellStripsAcross) * kSpellStripWidth, (k / kSpellStripsAcross) * 16,
                    kSpellStripWidth, 16, game.spellSheet);
  }
}

OptionsScreen::~OptionsScreen() {
  for (ImageHandle strip : spellNames_) ReleaseImage(strip);
}

const char* OptionsScreen::Text(const GameContext& game, TextId id) const {
  return GameText(game.profile.settings.language, id);
}

bool OptionsScreen::Shown(int line) {
  switch (line) {
    case LineDisplay:
      return PlatformOffers(WindowChoice::DisplayAtStart);
    case LineWindowSize:
      return PlatformOffers(WindowChoice::WindowSize);
    case LineVsync:
      return PlatformOffers(WindowChoice::Vsync);
    default:
      return line >= 0 && line < kMainLines;
  }
}

void OptionsScreen::Open(GameContext& game) {
  game.sound->PlayEffect(EffectOk);
  game.ChangeScene(SceneOptions);
  page = Page::Main;
  cursor = 0;
  MoveCursor(0);
  capturing = -1;
  confirmingReset = false;
  noteFrames = 0;
  waitForRelease = true;
}

void OptionsScreen::OpenAtPractice(GameContext& game, int spell) {
  game.ChangeScene(SceneOptions);
  page = Page::Practice;
  cursor = std::clamp(spell, 1, kSpells) - 1;
  capturing = -1;
  noteFrames = 0;
  // The confirm that chose to come back is still held.
  waitForRelease = true;
}

int OptionsScreen::LineCount() const {
  switch (page) {
    case Page::Controls:
      return kControlLines;
    case Page::Practice:
      return kPracticeLines;
    default:
      return kMainLines;
  }
}

// Steps the cursor up (-1) or down (+1), round the ends, past the lines not shown; 0 only moves
// it off a line not shown.
void OptionsScreen::MoveCursor(int step) {
  int lines = LineCount();
  int next = Wrap(cursor + step, lines);
  for (int tries = 0; tries < lines && page == Page::Main && !Shown(next); ++tries) {
    next = Wrap(next + (step < 0 ? -1 : 1), lines);
  }
  cursor = next;
  confirmingReset = false;
}

void OptionsScreen::Update(GameContext& game) {
  if (noteFrames > 0) --noteFrames;
  if (capturing >= 0) {
    UpdateCapture(game);
    return;
  }
  const Input& input = *game.input;
  if (waitForRelease) {
    for (int b = 0; b < kButtonsPerPad; ++b) {
      if (input.pressed[0][b]) return;
    }
    waitForRelease = false;
  }

  if (input.StepsCursor(ButtonUp)) {
    MoveCursor(-1);
    game.sound->PlayEffect(EffectCursor);
  }
  if (input.StepsCursor(ButtonDown)) {
    MoveCursor(1);
    game.sound->PlayEffect(EffectCursor);
  }
  if (input.StepsCursor(ButtonRight)) Change(game, 1);
  if (input.StepsCursor(ButtonLeft)) Change(game, -1);
  if (input.IsNewlyPressed(ButtonFocus)) {
    Confirm(game);
  } else if (input.IsNewlyPressed(ButtonPause)) {
    Back(game);
  }
}

void OptionsScreen::Changed(GameContext& game) { game.profile.SettingsChanged(); }

// A step left (-1) or right (+1) on the highlighted line of the main page, or on the practice
// page's opening; the change is applied at once, and the cursor sound after it is heard at the
// new effect volume.
void OptionsScreen::Change(GameContext& game, int step) {
  Settings& s = game.profile.settings;
  if (page == Page::Practice && cursor == kLinePracticeOpening) {
    s.practiceOpening =
        s.practiceOpening == PracticeOpening::Full ? PracticeOpening::Short : PracticeOpening::Full;
    game.sound->PlayEffect(EffectCursor);
    Changed(game);
    return;
  }
  if (page != Page::Main || !Shown(cursor)) return;
  switch (cursor) {
    case LineDisplay:
      s.display = static_cast<DisplayMode>(Wrap(static_cast<int>(s.display) + step, 3));
      if (s.display != DisplayMode::Ask) ChangeWindowMode(s.display == DisplayMode::Window ? 1 : 0);
      break;
    case LineWindowSize:
      s.windowScale = Wrap(s.windowScale + step, kMaxWindowScale + 1);
      break;
    case LinePicture:
      s.picture = static_cast<Picture>(Wrap(static_cast<int>(s.picture) + step, 3));
      break;
    case LineVsync:
      s.vsync = !s.vsync;
      break;
    case LineMusic:
    case LineEffects: {
      int& volume = cursor == LineMusic ? s.musicVolume : s.effectVolume;
      int next = std::clamp(volume + step * kVolumeStep, 0, kVolumeMax);
      if (next == volume) return;
      volume = next;
      break;
    }
    case LineLanguage:
      // In the order a player reads them: English, English everywhere, Japanese.
      s.language = kLanguageOrder[Wrap(LanguagePlace(s.language) + step, 3)];
      break;
    default:
      return;
  }
  ApplyVolumes(s);
  if (cursor == LineWindowSize || cursor == LinePicture || cursor == LineVsync) {
    SetDisplayPreferences(DisplayFromSettings(s));
  }
  game.sound->PlayEffect(EffectCursor);
  Changed(game);
}

void OptionsScreen::Confirm(GameContext& game) {
  switch (page) {
    case Page::Main:
      if (cursor <= LineLanguage) {
        Change(game, 1);
      } else if (cursor == LineReplays) {
        game.profile.SettingsSettled();
        game.replayList->Open(game, SceneOptions);
      } else if (cursor == LineControls || cursor == LinePractice) {
        game.sound->PlayEffect(EffectOk);
        page = cursor == LineControls ? Page::Controls : Page::Practice;
        cursor = 0;
      } else {
        Back(game);
      }
      break;
    case Page::Controls:
      if (cursor < kActions) {
        StartCapture(game, cursor);
      } else if (cursor == kLineResetControls && !confirmingReset) {
        // Every binding the player made would go: the line asks once before it does.
        game.sound->PlayEffect(EffectOk);
        confirmingReset = true;
        noteFrames = 0;
      } else if (cursor == kLineResetControls) {
        confirmingReset = false;
        game.profile.settings.ResetControls();
        BindControls(game.profile.settings, *game.input);
        game.sound->PlayEffect(EffectOk);
        Note(game, TextControlsReset);
        Changed(game);
        // The keys now bound may be held: nothing counts until they are let go.
        waitForRelease = true;
      } else {
        Back(game);
      }
      break;
    case Page::Practice:
      if (cursor == kLinePracticeOpening) {
        Change(game, 1);
      } else if (cursor < kSpells) {
        game.sound->PlayEffect(EffectOk);
        game.profile.SettingsSettled();
        int spell = cursor + 1;
        page = Page::Main;
        cursor = 0;
        MoveCursor(0);
        game.StartPractice(spell);
      } else {
        Back(game);
      }
      break;
  }
}

void OptionsScreen::Back(GameContext& game) {
  game.sound->PlayEffect(EffectCancel);
  if (confirmingReset) {
    // The question answered no: the page stays, the bindings too.
    confirmingReset = false;
    Note(game, TextResetKept);
    return;
  }
  switch (page) {
    case Page::Main:
      game.profile.SettingsSettled();
      game.ChangeScene(SceneTitle);
      break;
    case Page::Controls:
      page = Page::Main;
      cursor = LineControls;
      break;
    case Page::Practice:
      page = Page::Main;
      cursor = LinePractice;
      break;
  }
}

void OptionsScreen::Note(GameContext& game, TextId format, const char* first, const char* second) {
  std::snprintf(note, sizeof note, Text(game, format), first, second);
  noteFrames = kNoteFrames;
}

void OptionsScreen::StartCapture(GameContext& game, int action) {
  if (!rebindingAllowed) {
    game.sound->PlayEffect(EffectCancel);
    Note(game, TextNotWhileRecorded);
    return;
  }
  game.sound->PlayEffect(EffectOk);
  capturing = action;
  captureFrames = 0;
  noteFrames = 0;
  // F11 and Alt+Enter come to the rebinding as keys and switch nothing while it waits.
  GiveEveryKeyToGame(1);
  // The confirm that started it must be let go before a key counts.
  waitForRelease = true;
}

// Reads the keyboard and pad 1 directly: the new key is one that no button may have yet.
void OptionsScreen::UpdateCapture(GameContext& game) {
  ++captureFrames;
  int key = -1;
  for (int code = 1; code < 256 && key < 0; ++code) {
    if (KeyName(code) != nullptr && IsKeyDown(code) == 1) key = code;
  }
  int padBits = ReadPadState(1);
  if (waitForRelease) {
    if (key < 0 && padBits == 0) waitForRelease = false;
  } else if (key >= 0) {
    BindKey(game, key);
  } else if (padBits != 0) {
    BindPadBit(game, padBits & -padBits);
  }
  if (capturing >= 0 && captureFrames >= kCaptureFrames) EndCapture(game, false);
}

void OptionsScreen::EndCapture(GameContext& game, bool bound) {
  if (bound) {
    BindControls(game.profile.settings, *game.input);
    game.sound->PlayEffect(EffectOk);
    Changed(game);
  } else {
    game.sound->PlayEffect(EffectCancel);
  }
  capturing = -1;
  GiveEveryKeyToGame(0);
  waitForRelease = true;
}

void OptionsScreen::BindKey(GameContext& game, int scanCode) {
  Settings& s = game.profile.settings;
  int action = capturing;
  const char* name = KeyName(scanCode);
  const char* label = Text(game, ActionTextId(action));
  if (IsReservedKey(scanCode)) {
    Note(game, TextReserved, name);
    EndCapture(game, false);
    return;
  }
  int owner = s.ActionOfKey(scanCode);
  if (owner >= 0 && owner != action) {
    Note(game, TextAlreadyUsed, name, Text(game, ActionTextId(owner)));
    EndCapture(game, false);
    return;
  }
  int* keys = s.keys[action];
  if (owner == action) {
    // Pressing a key the action has already takes it off, unless it is the last one.
    if (s.KeyCount(action) == 1 && ActionNeedsKey(action)) {
      Note(game, TextNeedsKey, label);
      EndCapture(game, false);
      return;
    }
    int kept = 0;
    for (int i = 0; i < kKeysPerAction; ++i) {
      if (keys[i] >= 0 && keys[i] != scanCode) keys[kept++] = keys[i];
    }
    while (kept < kKeysPerAction) keys[kept++] = -1;
  } else {
    if (s.KeyCount(action) == kKeysPerAction) {
      Note(game, TextTooManyKeys, label);
      EndCapture(game, false);
      return;
    }
    keys[s.KeyCount(action)] = scanCode;
  }
  EndCapture(game, true);
}

void OptionsScreen::BindPadBit(GameContext& game, int bit) {
  Settings& s = game.profile.settings;
  int action = capturing;
  char name[32];
  std::snprintf(name, sizeof name, "Pad %s", PadBitName(bit) != nullptr ? PadBitName(bit) : "?");
  int owner = s.ActionOfPadBit(bit);
  if (owner >= 0 && owner != action) {
    Note(game, TextAlreadyUsed, name, Text(game, ActionTextId(owner)));
    EndCapture(game, false);
    return;
  }
  if (owner == action) {
    s.padBits[action] &= ~bit;
  } else if (BitCount(s.padBits[action]) >= kKeysPerAction) {
    Note(game, TextTooManyKeys, Text(game, ActionTextId(action)));
    EndCapture(game, false);
    return;
  } else {
    s.padBits[action] |= bit;
  }
  EndCapture(game, true);
}

// ----- Drawing -------------------------------------------------------------------------------

// The title's sky and sea round a night-blue panel with a thin rim; the heading's gold rule.
void OptionsScreen::DrawBackdrop(GameContext& game) {
  DrawImage(0, 0, game.title->titlePicture, 0);
  SetBlend(kBlendNone, 255);
  FillBox(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom, Colour(kPanelBlue), 1);
  FillBox(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom, Colour(kRimBlue), 0);
  FillBox(kBandLeft + 40, kRuleY, kBandRight - 40, kRuleY + 1, Colour(kGold), 1);
}

void OptionsScreen::DrawLine(int index, int y, const char* label, const char* value, int height) {
  bool lit = index == cursor;
  if (lit) {
    SetBlend(kBlendAlpha, kBandOpacity);
    FillBox(kBandLeft, y - 3, kBandRight, y + height - 5, Colour(kBandBlue), 1);
    SetBlend(kBlendNone, 255);
    DrawMark(kMarkX, y + kLineSize / 2 + 1);
  }
  uint32_t colour = lit ? kWhite : kPaleBlue;
  char cutLabel[96], cutValue[160];
  const char* shownLabel = Fit(label, lineFont_, kValueRight - kLabelX, cutLabel, sizeof cutLabel);
  Write(kLabelX, y, shownLabel, lineFont_, colour, kNavy);
  if (value == nullptr) return;
  int room = kValueRight - (kLabelX + Width(shownLabel, lineFont_) + kValueGap);
  FontHandle font = lineFont_;
  int offset = 0;
  if (Width(value, lineFont_) > room) {
    // The smaller font, its baseline on the line's.
    font = smallFont_;
    offset = kLineSize - kSmallSize;
  }
  const char* shown = Fit(value, font, room, cutValue, sizeof cutValue);
  Write(kValueRight - Width(shown, font), y + offset, shown, font, lit ? kWhite : kPaleBlue, kNavy);
}

void OptionsScreen::Draw(GameContext& game) {
  DrawBackdrop(game);
  TextId heading = page == Page::Main       ? TextOptions
                   : page == Page::Controls ? TextControls
                                            : TextSpellPractice;
  DrawCentred(Text(game, heading), headingFont_, kHeadingY, kWhite, kGold);
  switch (page) {
    case Page::Main:
      DrawMain(game);
      break;
    case Page::Controls:
      DrawControls(game);
      break;
    case Page::Practice:
      DrawPractice(game);
      break;
  }

  // The line above the foot: the rebinding's prompt, the reset's question, or the last note.
  const Settings& s = game.profile.settings;
  if (capturing >= 0) {
    char prompt[160];
    int secondsLeft = (kCaptureFrames - captureFrames + 59) / 60;
    std::snprintf(prompt, sizeof prompt, Text(game, TextPressKey),
                  Text(game, ActionTextId(capturing)), secondsLeft);
    DrawCentred(prompt, lineFont_, kPromptY, kPaleGold, kNavy);
  } else if (confirmingReset) {
    char yes[32], no[32], question[192];
    NameActionControl(s, ActionFocus, game.input->padUsedLast, yes, sizeof yes);
    NameActionControl(s, ActionPause, game.input->padUsedLast, no, sizeof no);
    std::snprintf(question, sizeof question, Text(game, TextResetQuestion), yes, no);
    DrawCentred(question, smallFont_, kPromptY + kLineSize - kSmallSize, kPaleGold, kNavy);
  } else if (noteFrames > 0) {
    DrawCentred(note, smallFont_, kPromptY + kLineSize - kSmallSize, kPaleGold, kNavy);
  }
  DrawFoot(game);
}

void OptionsScreen::DrawFoot(GameContext& game) {
  if (capturing >= 0) {
    DrawCentred(Text(game, TextPressAgainRemoves), smallFont_, kFootY, kMistBlue, kNavy);
    return;
  }
  char foot[256];
  DescribeFoot(game.profile.settings, game.input->padUsedLast, page == Page::Main, foot,
               sizeof foot);
  DrawCentred(foot, smallFont_, kFootY, kMistBlue, kNavy);
}

const char* OptionsScreen::MainValue(GameContext& game, int line, char* buffer, size_t size) const {
  const Settings& s = game.profile.settings;
  switch (line) {
    case LineDisplay:
      return Text(game, s.display == DisplayMode::Ask      ? TextAsk
                        : s.display == DisplayMode::Window ? TextWindow
                                                           : TextFullScreen);
    case LineWindowSize: {
      if (s.windowScale == 0) return Text(game, TextAuto);
      // A size the screen has no room for: the window takes the largest that fits, and says so.
      int largest = LargestWindowScaleOnScreen();
      if (largest > 0 && s.windowScale > largest) {
        std::snprintf(buffer, size, Text(game, TextTooLargeForScreen), s.windowScale, largest);
      } else {
        std::snprintf(buffer, size, Text(game, TextTimes), s.windowScale);
      }
      return buffer;
    }
    case LinePicture:
      return Text(game, s.picture == Picture::Auto    ? TextAuto
                        : s.picture == Picture::Sharp ? TextSharp
                                                      : TextSmooth);
    case LineVsync:
      // Asked for where it cannot be had: the line says the picture does not wait.
      if (s.vsync && !VsyncInEffect()) return Text(game, TextVsyncUnavailable);
      return Text(game, s.vsync ? TextOn : TextOff);
    case LineMusic:
    case LineEffects:
      std::snprintf(buffer, size, "%d", line == LineMusic ? s.musicVolume : s.effectVolume);
      return buffer;
    case LineLanguage:
      return Text(game, s.language == Language::English    ? TextEnglish
                        : s.language == Language::Japanese ? TextJapanese
                                                           : TextEnglishEverywhere);
    default:
      return nullptr;  // a line that opens a page or leaves
  }
}

void OptionsScreen::DrawMain(GameContext& game) {
  char value[96];
  int row = 0;
  for (int line = 0; line < kMainLines; ++line) {
    if (!Shown(line)) continue;
    DrawLine(line, kFirstLineY + row * kLineStep, Text(game, kMainLabels[line]),
             MainValue(game, line, value, sizeof value));
    ++row;
  }
}

void OptionsScreen::DrawControls(GameContext& game) {
  char value[160];
  for (int line = 0; line < kControlLines; ++line) {
    int y = kFirstLineY + line * kLineStep;
    if (line < kActions) {
      if (line == capturing)
        std::snprintf(value, sizeof value, "...");
      else
        DescribeControls(game.profile.settings, line, value, sizeof value);
      DrawLine(line, y, Text(game, ActionTextId(line)), value);
    } else {
      DrawLine(line, y, Text(game, line == kLineResetControls ? TextResetControls : TextBack),
               nullptr);
    }
  }
}

void OptionsScreen::DrawPractice(GameContext& game) {
  const SpellHistory& history = game.profile.history;
  DrawCentred(Text(game, TextPracticeHeading), smallFont_, kCaptionY, kMistBlue, kNavy);
  char label[48], record[96], cut[96];
  for (int spell = 0; spell < kSpells; ++spell) {
    int y = kFirstSpellY + spell * kSpellStep;
    std::snprintf(label, sizeof label, Text(game, TextSpellNumber), spell + 1);
    std::snprintf(record, sizeof record, Text(game, TextPracticeStats),
                  history.fight[spell].captures, history.fight[spell].tries,
                  history.practice[spell].captures, history.practice[spell].tries);
    DrawLine(spell, y, label, nullptr, kSpellStep);
    // The spell's name as the play field shows it, level with the number.
    DrawImage(kValueRight - kSpellStripWidth, y + 2, spellNames_[spell], 1);
    const char* shown = Fit(record, smallFont_, kValueRight - kLabelX - 16, cut, sizeof cut);
    Write(kLabelX + 16, y + kRecordOffset, shown, smallFont_,
          spell == cursor ? kPaleBlue : kMistBlue, kNavy);
  }
  int openingY = kFirstSpellY + kSpells * kSpellStep;
  DrawLine(kLinePracticeOpening, openingY, Text(game, TextPracticeOpening),
           Text(game, game.profile.settings.practiceOpening == PracticeOpening::Full
                          ? TextOpeningFull
                          : TextOpeningShort));
  DrawLine(kLinePracticeBack, openingY + kLineStep, Text(game, TextBack), nullptr);
}
