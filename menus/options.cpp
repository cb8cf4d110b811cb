#include "menus/options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "core/game_context.h"
#include "core/helpers.h"
#include "input/input.h"
#include "menus/replay_list.h"
#include "menus/title.h"
#include "practice/practice.h"
#include "profile/apply_settings.h"
#include "profile/key_names.h"

namespace {
// The menus' auto-repeat: a held direction repeats after 20 passes, every 5th pass.
constexpr int kRepeatDelay = 20;
constexpr int kRepeatEvery = 5;

// Layout: a black panel over the darkened title picture, lines of labels and values.
constexpr int kPanelLeft = 48, kPanelTop = 16, kPanelRight = 592, kPanelBottom = 464;
constexpr int kLabelX = 96;
constexpr int kValueRight = 544;
constexpr int kHeadingY = 28;
constexpr int kFirstLineY = 72;
constexpr int kLineStep = 32;
constexpr int kPracticeStep = 58;
constexpr int kPromptY = 404;
constexpr int kFootY = 430;
constexpr int kSpellStripsAcross = 4;

bool CursorStep(const Input& input, int button) {
  if (input.IsNewlyPressed(button)) return true;
  int held = input.heldFrames[0][button];
  return input.IsHeld(button) && held > kRepeatDelay && held % kRepeatEvery == 0;
}

int Wrap(int value, int count) { return (value % count + count) % count; }

constexpr Language kLanguageOrder[] = {Language::English, Language::EnglishEverywhere,
                                       Language::Japanese};
int LanguagePlace(Language language) {
  for (int i = 0; i < 3; ++i) {
    if (kLanguageOrder[i] == language) return i;
  }
  return 0;
}

int BitCount(int bits) {
  int count = 0;
  for (; bits != 0; bits &= bits - 1) ++count;
  return count;
}

uint32_t White() { return PackColor(255, 255, 255); }

void DrawRightAligned(const char* text, FontHandle font, int right, int y, uint32_t colour) {
  int width = MeasureTextWithFont(text, static_cast<int>(std::strlen(text)), font);
  DrawTextWithFont(right - width, y, text, colour, font, 0);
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
}  // namespace

OptionsScreen::OptionsScreen(GameContext& game) {
  smallFont_ = CreateFontToHandle("Georgia", 16, 4, kFontTypeAntialiasedEdge);
  // The spells' names, as the play-field frame shows them.
  for (int k = 0; k < 5; ++k) {
    spellNames_[k] = CutSubImage((k % kSpellStripsAcross) * 256, (k / kSpellStripsAcross) * 16, 256,
                                 16, game.spellSheet);
  }
}

OptionsScreen::~OptionsScreen() {
  for (ImageHandle strip : spellNames_) ReleaseImage(strip);
}

const char* OptionsScreen::Text(const GameContext& game, TextId id) const {
  return GameText(game.profile.settings.language, id);
}

void OptionsScreen::Open(GameContext& game) {
  game.sound->PlayEffect(EffectOk);
  game.ChangeScene(SceneOptions);
  page = Page::Main;
  cursor = 0;
  capturing = -1;
  noteFrames = 0;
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

  int lines = LineCount();
  if (CursorStep(input, ButtonUp)) {
    cursor = Wrap(cursor - 1, lines);
    game.sound->PlayEffect(EffectCursor);
  }
  if (CursorStep(input, ButtonDown)) {
    cursor = Wrap(cursor + 1, lines);
    game.sound->PlayEffect(EffectCursor);
  }
  if (CursorStep(input, ButtonRight)) Change(game, 1);
  if (CursorStep(input, ButtonLeft)) Change(game, -1);
  if (input.IsNewlyPressed(ButtonFocus)) {
    Confirm(game);
  } else if (input.IsNewlyPressed(ButtonPause)) {
    Back(game);
  }
}

void OptionsScreen::Changed(GameContext& game) { game.profile.SettingsChanged(); }

// A step left (-1) or right (+1) on the highlighted line of the main page; the change is
// applied at once, and the cursor sound after it is heard at the new effect volume.
void OptionsScreen::Change(GameContext& game, int step) {
  if (page != Page::Main) return;
  Settings& s = game.profile.settings;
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
      } else if (cursor == kLineResetControls) {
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
      if (cursor < kLinePracticeBack) {
        game.sound->PlayEffect(EffectOk);
        game.profile.SettingsSettled();
        int spell = cursor + 1;
        page = Page::Main;
        cursor = 0;
        game.practice->Start(game, spell);
      } else {
        Back(game);
      }
      break;
  }
}

void OptionsScreen::Back(GameContext& game) {
  game.sound->PlayEffect(EffectCancel);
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

void OptionsScreen::DrawLine(GameContext& game, int index, int y, const char* label,
                             const char* value, FontHandle valueFont) {
  // As in the menus: the highlighted line bright, the others half transparent.
  if (index == cursor)
    SetBlend(kBlendNone, 255);
  else
    SetBlend(kBlendAlpha, 127);
  DrawTextWithFont(kLabelX, y, label, White(), game.fontLarge, 0);
  if (value != nullptr) {
    int offset = valueFont == game.fontLarge ? 0 : 5;
    DrawRightAligned(value, valueFont, kValueRight, y + offset, White());
  }
}

void OptionsScreen::Draw(GameContext& game) {
  uint32_t black = PackColor(0, 0, 0);
  // The title picture under the menus' darkening, and a black panel for the lines.
  DrawImage(0, 0, game.title->titlePicture, 0);
  SetBlend(kBlendAlpha, 127);
  FillBox(0, 0, 640, 480, black, 1);
  SetBlend(kBlendNone, 255);
  FillBox(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom, black, 1);

  TextId heading = page == Page::Main       ? TextOptions
                   : page == Page::Controls ? TextControls
                                            : TextSpellPractice;
  DrawCentredText(Text(game, heading), game.fontLarge, kHeadingY, White());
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

  SetBlend(kBlendNone, 255);
  if (capturing >= 0) {
    char prompt[160];
    int secondsLeft = (kCaptureFrames - captureFrames + 59) / 60;
    std::snprintf(prompt, sizeof prompt, Text(game, TextPressKey),
                  Text(game, ActionTextId(capturing)), secondsLeft);
    DrawCentredText(prompt, smallFont_, kPromptY, White());
    DrawCentredText(Text(game, TextPressAgainRemoves), smallFont_, kFootY, White());
  } else if (noteFrames > 0) {
    DrawCentredText(note, smallFont_, kPromptY, White());
  }
  if (capturing < 0) {
    SetBlend(kBlendAlpha, 127);
    DrawCentredText(Text(game, TextHintMain), smallFont_, kFootY, White());
  }
  SetBlend(kBlendNone, 255);
}

void OptionsScreen::DrawMain(GameContext& game) {
  const Settings& s = game.profile.settings;
  char number[16];
  for (int line = 0; line < kMainLines; ++line) {
    const char* value = nullptr;
    TextId label = TextDisplay;
    switch (line) {
      case LineDisplay:
        label = TextDisplay;
        value = Text(game, s.display == DisplayMode::Ask      ? TextAsk
                           : s.display == DisplayMode::Window ? TextWindow
                                                              : TextFullScreen);
        break;
      case LineWindowSize:
        label = TextWindowSize;
        if (s.windowScale == 0) {
          value = Text(game, TextAuto);
        } else {
          std::snprintf(number, sizeof number, Text(game, TextTimes), s.windowScale);
          value = number;
        }
        break;
      case LinePicture:
        label = TextPicture;
        value = Text(game, s.picture == Picture::Auto    ? TextAuto
                           : s.picture == Picture::Sharp ? TextSharp
                                                         : TextSmooth);
        break;
      case LineVsync:
        label = TextVsync;
        value = Text(game, s.vsync ? TextOn : TextOff);
        break;
      case LineMusic:
      case LineEffects:
        label = line == LineMusic ? TextMusicVolume : TextEffectVolume;
        std::snprintf(number, sizeof number, "%d",
                      line == LineMusic ? s.musicVolume : s.effectVolume);
        value = number;
        break;
      case LineLanguage:
        label = TextLanguage;
        value = Text(game, s.language == Language::English    ? TextEnglish
                           : s.language == Language::Japanese ? TextJapanese
                                                              : TextEnglishEverywhere);
        break;
      case LineControls:
        label = TextControls;
        break;
      case LinePractice:
        label = TextSpellPractice;
        break;
      case LineReplays:
        label = TextReplays;
        break;
      default:
        label = TextBackToTitle;
        break;
    }
    DrawLine(game, line, kFirstLineY + line * kLineStep, Text(game, label), value, game.fontLarge);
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
      DrawLine(game, line, y, Text(game, ActionTextId(line)), value, smallFont_);
    } else {
      DrawLine(game, line, y, Text(game, line == kLineResetControls ? TextResetControls : TextBack),
               nullptr, smallFont_);
    }
  }
}

void OptionsScreen::DrawPractice(GameContext& game) {
  const SpellHistory& history = game.profile.history;
  SetBlend(kBlendAlpha, 127);
  DrawRightAligned(Text(game, TextPracticeHeading), smallFont_, kValueRight, kHeadingY + 6,
                   White());
  char label[48], stats[96];
  for (int spell = 0; spell < kSpells; ++spell) {
    int y = kFirstLineY + spell * kPracticeStep;
    std::snprintf(label, sizeof label, Text(game, TextSpellNumber), spell + 1);
    std::snprintf(stats, sizeof stats, Text(game, TextPracticeStats), history.fight[spell].captures,
                  history.fight[spell].tries, history.practice[spell].captures,
                  history.practice[spell].tries);
    DrawLine(game, spell, y, label, nullptr, smallFont_);
    DrawImage(kValueRight - 256, y + 8, spellNames_[spell], 1);
    DrawTextWithFont(kLabelX + 16, y + 30, stats, White(), smallFont_, 0);
  }
  DrawLine(game, kLinePracticeBack, kFirstLineY + kSpells * kPracticeStep, Text(game, TextBack),
           nullptr, smallFont_);
}
