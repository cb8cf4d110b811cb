/*
 * Turns settings.ini into a Settings and back, and merges one running game's changes into whatever
 * the file holds when it is saved. Loading starts from the defaults; OnSetting parses each entry
 * into the Settings and notes its line in a Loading. When the whole file is read, two settling
 * passes use those lines to undo bindings that clash. Saving loads the file again, puts the
 * caller's differences on top and formats the result. The name tables serve both directions, so
 * reading and writing agree on the spelling.
 */
#include "profile/settings_file.h"

#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "platform/display_preferences.h"
#include "platform/quote_for_report.h"
#include "platform/system/save_file.h"
#include "profile/ini_file.h"
#include "profile/key_names.h"

namespace {
// Indexed by Action, so the order must follow that enum. The [keys] and [pad] sections share these
// names, and the problem messages use them too.
constexpr const char* kActionNames[kActions] = {"up",    "down",       "left",    "right",  "focus",
                                                "pause", "screenshot", "options", "replays"};
// The position in each table is the enum's numeric value: reading casts the index to the enum,
// writing casts it back. Reordering one side alone would change what existing files mean; "window"
// at index 1 is DisplayMode::Window.
constexpr const char* kDisplayNames[] = {"ask", "window", "fullscreen"};
constexpr const char* kPictureNames[] = {"auto", "sharp", "smooth"};
constexpr const char* kPresentNames[] = {"auto", "gpu", "software"};
constexpr const char* kLanguageNames[] = {"english", "japanese", "english-everywhere"};
constexpr const char* kOnOffNames[] = {"off", "on"};
constexpr const char* kOpeningNames[] = {"full", "short"};

bool MayGoWithoutKeys(int action) { return !ActionNeedsKey(action); }

// ----- Reading -----------------------------------------------------------------------------

// Where each entry came from, so that a clash between two entries can name both lines, and
// an entry given twice can name the first.
enum ScalarEntry {
  EntryMode,
  EntryScale,
  EntryPicture,
  EntryVsync,
  EntryPresent,
  EntryMusic,
  EntryEffects,
  EntryLanguage,
  EntryPracticeOpening,
  kScalarEntries
};

// State of one load, handed to OnSetting through its untyped user pointer. A line of 0 means none
// was noted. For keys and pads it also means that the action has its defaults, so a rejected
// binding must set its line back to 0, or the clash passes would take it for the player's choice.
struct Loading {
  Settings* settings = nullptr;
  int scalarLine[kScalarEntries] = {};
  int keyLine[kActions] = {};
  int padLine[kActions] = {};
};

int ParseChoice(const char* value, const char* const* names, int count) {
  for (int i = 0; i < count; ++i) {
    if (strcasecmp(value, names[i]) == 0) return i;
  }
  return -1;
}

// Plain decimal digits only: "80", not "+80", "0x50" or "80%".
bool ParseNumber(const char* value, int& number) {
  // Six digits at most, so the largest value is 999999 and the sum below cannot overflow an int.
  // An empty value is refused here because the loop would pass it as 0.
  if (*value == '\0' || std::strlen(value) > 6) return false;
  number = 0;
  for (const char* c = value; *c != '\0'; ++c) {
    // `number` may already hold part of the value when this fails: "12a" leaves 12. Callers may
    // use it only after a true result.
    if (*c < '0' || *c > '9') return false;
    number = number * 10 + (*c - '0');
  }
  return true;
}

// Splits a comma-separated list of names in place; returns the count (up to `capacity`), or
// -1 for an empty item such as "A,,B".
int SplitList(char* list, char** items, int capacity, bool& tooMany) {
  int count = 0;
  tooMany = false;
  // The items point into `list`, which must outlive them. An empty list or a comma at the end also
  // gives -1, as "A," leaves an empty last item.
  for (char* item = list; item != nullptr;) {
    char* comma = std::strchr(item, ',');
    if (comma != nullptr) *comma = '\0';
    while (*item == ' ' || *item == '\t') ++item;
    char* end = item + std::strlen(item);
    while (end > item && (end[-1] == ' ' || end[-1] == '\t')) *--end = '\0';
    if (*item == '\0') return -1;
    // Items past the capacity are still walked, so an empty one among them fails the list, but
    // they are neither stored nor counted. Five names with room for four return 4 with tooMany
    // set.
    if (count < capacity)
      items[count++] = item;
    else
      tooMany = true;
    item = comma != nullptr ? comma + 1 : nullptr;
  }
  return count;
}

void NoteScalar(Loading& l, ScalarEntry entry, const char* name, int line, IniReport& report) {
  if (l.scalarLine[entry] != 0) {
    report.Problem(line, "\"%s\" given again (first on line %d); this one is used", name,
                   l.scalarLine[entry]);
  }
  l.scalarLine[entry] = line;
}

// `field` carries the current choice in and the new one out. An unusable value leaves it alone, so
// the message can name it as the one in use; after a repeated entry that is the earlier line's
// value, not the default.
void ReadChoice(Loading& l, ScalarEntry entry, const char* name, const char* value, int line,
                IniReport& report, const char* const* names, int count, int& field) {
  NoteScalar(l, entry, name, line, report);
  int choice = ParseChoice(value, names, count);
  if (choice >= 0) {
    field = choice;
    return;
  }
  char quoted[48];
  QuoteForReport(value, quoted, sizeof quoted);
  char allowed[96] = {};
  // Joins the names for the message: of three, the first gap gets ", " and the second " or ",
  // giving "ask, window or fullscreen". strncat writes a terminator beyond its count, hence the
  // extra 1.
  for (int i = 0; i < count; ++i) {
    std::strncat(allowed, names[i], sizeof allowed - std::strlen(allowed) - 1);
    if (i + 1 < count)
      std::strncat(allowed, i + 2 < count ? ", " : " or ",
                   sizeof allowed - std::strlen(allowed) - 1);
  }
  report.Problem(line, "%s \"%s\" is not %s; using %s", name, quoted, allowed, names[field]);
}

void ReadVolume(Loading& l, ScalarEntry entry, const char* name, const char* value, int line,
                IniReport& report, int& field) {
  NoteScalar(l, entry, name, line, report);
  int number = 0;
  if (ParseNumber(value, number) && number <= kVolumeMax) {
    field = number;
    return;
  }
  char quoted[48];
  QuoteForReport(value, quoted, sizeof quoted);
  report.Problem(line, "%s \"%s\" is not a number from 0 to %d; using %d", name, quoted, kVolumeMax,
                 field);
}

// The number 0 stands for auto in Settings but is refused as text: the file has to say "auto".
// Hence the lower bound of 1, and the message turns 0 back into the word.
void ReadScale(Loading& l, const char* value, int line, IniReport& report) {
  NoteScalar(l, EntryScale, "scale", line, report);
  int number = 0;
  if (strcasecmp(value, "auto") == 0) {
    l.settings->windowScale = 0;
  } else if (ParseNumber(value, number) && number >= 1 && number <= kMaxWindowScale) {
    l.settings->windowScale = number;
  } else {
    char quoted[48];
    QuoteForReport(value, quoted, sizeof quoted);
    char current[16];
    std::snprintf(current, sizeof current, "%d", l.settings->windowScale);
    report.Problem(line, "scale \"%s\" is not auto or 1 to %d; using %s", quoted, kMaxWindowScale,
                   l.settings->windowScale == 0 ? "auto" : current);
  }
}

void ResetKeys(Settings& s, int action) {
  for (int& key : s.keys[action]) key = -1;
  s.keys[action][0] = DefaultKey(action);
}

// Builds the new set in a local array and copies it over only when the whole line is usable. One
// bad name rejects the line and puts the action back on its default key, even if an earlier line
// for it was good. SplitList cuts `value` up, so it must be writable.
void ReadKeys(Loading& l, int action, char* value, int line, IniReport& report) {
  Settings& s = *l.settings;
  if (l.keyLine[action] != 0) {
    report.Problem(line, "keys for %s given again (first on line %d); this line is used",
                   kActionNames[action], l.keyLine[action]);
  }
  l.keyLine[action] = line;
  char* items[kKeysPerAction];
  bool tooMany = false;
  int count = SplitList(value, items, kKeysPerAction, tooMany);
  int keys[kKeysPerAction] = {-1, -1, -1, -1};
  int kept = 0;
  char problem[96] = {};
  // "none" has this meaning only as the sole item. Where it is allowed, `keys` stays all -1 and
  // the copy at the end unbinds the action.
  if (count == 1 && strcasecmp(items[0], "none") == 0) {
    if (!MayGoWithoutKeys(action)) std::snprintf(problem, sizeof problem, "needs at least one key");
  } else if (count <= 0) {
    std::snprintf(problem, sizeof problem, "has an empty key name");
  } else {
    for (int i = 0; i < count && problem[0] == '\0'; ++i) {
      int key = KeyFromName(items[i]);
      char quoted[48];
      QuoteForReport(items[i], quoted, sizeof quoted);
      if (key < 0) {
        std::snprintf(problem, sizeof problem, "has an unknown key \"%s\"", quoted);
      } else if (IsReservedKey(key)) {
        std::snprintf(problem, sizeof problem, "cannot have %s, the full-screen switch", quoted);
      } else if (std::find(keys, keys + kept, key) == keys + kept) {
        // A key named twice on the line takes one place: the search covers the keys kept so far
        // and skips a repeat without a report.
        keys[kept++] = key;
      }
    }
  }
  if (problem[0] != '\0') {
    l.keyLine[action] = 0;
    ResetKeys(s, action);
    report.Problem(line, "%s %s; it keeps its default key %s", kActionNames[action], problem,
                   KeyName(DefaultKey(action)));
    return;
  }
  if (tooMany) {
    report.Problem(line, "more than %d keys for %s; the first %d are used", kKeysPerAction,
                   kActionNames[action], kKeysPerAction);
  }
  std::memcpy(s.keys[action], keys, sizeof keys);
}

void ReadPad(Loading& l, int action, char* value, int line, IniReport& report) {
  Settings& s = *l.settings;
  if (l.padLine[action] != 0) {
    report.Problem(line, "pad inputs for %s given again (first on line %d); this line is used",
                   kActionNames[action], l.padLine[action]);
  }
  l.padLine[action] = line;
  char* items[kKeysPerAction];
  bool tooMany = false;
  int count = SplitList(value, items, kKeysPerAction, tooMany);
  int bits = 0;
  // Must be taken before "none" sets count to 0 below, or that valid line would be treated as an
  // empty name.
  bool bad = count <= 0;
  char quoted[48] = {};
  if (count == 1 && strcasecmp(items[0], "none") == 0) {
    count = 0;
  }
  for (int i = 0; i < count && !bad; ++i) {
    int bit = PadBitFromName(items[i]);
    if (bit == 0) {
      QuoteForReport(items[i], quoted, sizeof quoted);
      bad = true;
    }
    bits |= bit;
  }
  if (bad) {
    l.padLine[action] = 0;
    s.padBits[action] = DefaultPadBits(action);
    if (quoted[0] != '\0')
      report.Problem(line, "unknown pad input \"%s\" for %s; it keeps its default", quoted,
                     kActionNames[action]);
    else
      report.Problem(line, "pad inputs for %s have an empty name; it keeps its default",
                     kActionNames[action]);
    return;
  }
  if (tooMany) {
    report.Problem(line, "more than %d pad inputs for %s; the first %d are used", kKeysPerAction,
                   kActionNames[action], kKeysPerAction);
  }
  s.padBits[action] = bits;
}

void OnSetting(void* user, const char* section, const char* name, const char* value, int line,
               IniReport& report) {
  Loading& l = *static_cast<Loading*>(user);
  Settings& s = *l.settings;
  // SplitList writes terminators into its input and `value` is const, so the key and pad readers
  // work on this copy.
  char list[256];
  std::snprintf(list, sizeof list, "%s", value);
  auto is = [&](const char* wantedSection, const char* wantedName) {
    return strcasecmp(section, wantedSection) == 0 && strcasecmp(name, wantedName) == 0;
  };
  int choice = 0;
  if (is("display", "mode")) {
    // Every choice starts from the current value, because ReadChoice leaves it unchanged on a bad
    // one and the cast back then stores what was there before. The count passed must match the
    // length of the name table.
    choice = static_cast<int>(s.display);
    ReadChoice(l, EntryMode, "mode", value, line, report, kDisplayNames, 3, choice);
    s.display = static_cast<DisplayMode>(choice);
  } else if (is("display", "scale")) {
    ReadScale(l, value, line, report);
  } else if (is("display", "picture")) {
    choice = static_cast<int>(s.picture);
    ReadChoice(l, EntryPicture, "picture", value, line, report, kPictureNames, 3, choice);
    s.picture = static_cast<Picture>(choice);
  } else if (is("display", "vsync")) {
    choice = s.vsync ? 1 : 0;
    ReadChoice(l, EntryVsync, "vsync", value, line, report, kOnOffNames, 2, choice);
    s.vsync = choice == 1;
  } else if (is("display", "present")) {
    choice = static_cast<int>(s.present);
    ReadChoice(l, EntryPresent, "present", value, line, report, kPresentNames, 3, choice);
    s.present = static_cast<PresentPath>(choice);
  } else if (is("sound", "music")) {
    ReadVolume(l, EntryMusic, "music", value, line, report, s.musicVolume);
  } else if (is("sound", "effects")) {
    ReadVolume(l, EntryEffects, "effects", value, line, report, s.effectVolume);
  } else if (is("game", "language")) {
    choice = static_cast<int>(s.language);
    ReadChoice(l, EntryLanguage, "language", value, line, report, kLanguageNames, 3, choice);
    s.language = static_cast<Language>(choice);
  } else if (is("practice", "opening")) {
    choice = static_cast<int>(s.practiceOpening);
    ReadChoice(l, EntryPracticeOpening, "opening", value, line, report, kOpeningNames, 2, choice);
    s.practiceOpening = static_cast<PracticeOpening>(choice);
  } else {
    bool keys = strcasecmp(section, "keys") == 0;
    bool pad = strcasecmp(section, "pad") == 0;
    int action = keys || pad ? ParseChoice(name, kActionNames, kActions) : -1;
    if (action >= 0 && keys) {
      ReadKeys(l, action, list, line, report);
    } else if (action >= 0) {
      ReadPad(l, action, list, line, report);
    } else {
      char quotedName[48], quotedSection[48];
      QuoteForReport(name, quotedName, sizeof quotedName);
      QuoteForReport(section, quotedSection, sizeof quotedSection);
      report.Problem(line, "unknown setting \"%s\" in [%s]; ignored", quotedName, quotedSection);
    }
  }
}

// Two actions sharing a key (or pad input) cannot both have it. The entry written later in
// the file gives way and keeps its defaults; an entry clashing with another's defaults gives
// way too. Each round puts one entry back, so this ends.
void SettleKeyClashes(Loading& l, IniReport& report) {
  Settings& s = *l.settings;
  for (int round = 0; round < kActions; ++round) {
    int loser = -1, winner = -1, key = -1;
    for (int a = 0; a < kActions && loser < 0; ++a) {
      for (int b = a + 1; b < kActions && loser < 0; ++b) {
        for (int k : s.keys[a]) {
          if (k < 0 ||
              std::find(s.keys[b], s.keys[b] + kKeysPerAction, k) == s.keys[b] + kKeysPerAction) {
            continue;
          }
          bool bLater = l.keyLine[b] > l.keyLine[a];
          loser = bLater ? b : a;
          winner = bLater ? a : b;
          key = k;
          break;
        }
      }
    }
    if (loser < 0) return;
    if (l.keyLine[winner] != 0) {
      report.Problem(l.keyLine[loser],
                     "%s is also bound to %s (line %d); %s keeps its default key %s", KeyName(key),
                     kActionNames[winner], l.keyLine[winner], kActionNames[loser],
                     KeyName(DefaultKey(loser)));
    } else {
      report.Problem(l.keyLine[loser], "%s is the default key of %s; %s keeps its default key %s",
                     KeyName(key), kActionNames[winner], kActionNames[loser],
                     KeyName(DefaultKey(loser)));
    }
    l.keyLine[loser] = 0;
    ResetKeys(s, loser);
  }
}

// The rules of SettleKeyClashes on bit masks: any common bit is a clash, and the loser gives up
// its whole mask for the default, not just the shared bit.
void SettlePadClashes(Loading& l, IniReport& report) {
  Settings& s = *l.settings;
  for (int round = 0; round < kActions; ++round) {
    int loser = -1, winner = -1, shared = 0;
    for (int a = 0; a < kActions && loser < 0; ++a) {
      for (int b = a + 1; b < kActions && loser < 0; ++b) {
        shared = s.padBits[a] & s.padBits[b];
        if (shared == 0) continue;
        bool bLater = l.padLine[b] > l.padLine[a];
        loser = bLater ? b : a;
        winner = bLater ? a : b;
      }
    }
    if (loser < 0) return;
    // Picks the lowest shared bit, since the message names one input: shared 6 (binary 110) gives
    // 2.
    const char* name = PadBitName(shared & -shared);
    if (l.padLine[winner] != 0) {
      report.Problem(l.padLine[loser], "pad %s is also bound to %s (line %d); %s keeps its default",
                     name, kActionNames[winner], l.padLine[winner], kActionNames[loser]);
    } else {
      report.Problem(l.padLine[loser], "pad %s is the default of %s; %s keeps its default", name,
                     kActionNames[winner], kActionNames[loser]);
    }
    l.padLine[loser] = 0;
    s.padBits[loser] = DefaultPadBits(loser);
  }
}
// ----- Writing -----------------------------------------------------------------------------

class TextOut {
 public:
  TextOut(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}
  // Once a piece does not fit, all later ones are dropped, as a shorter one could otherwise follow
  // a gap; length() then gives 0. The attribute counts the hidden `this` as argument 1, so the
  // format is 2.
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (failed_) return;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer_ + length_, capacity_ - length_, format, args);
    va_end(args);
    // vsnprintf returns the length the whole piece needs, without its terminator, so a result
    // equal to the room left already means a cut: with 6 bytes left, 5 characters fit and 6 do
    // not.
    if (n < 0 || static_cast<size_t>(n) >= capacity_ - length_) {
      failed_ = true;
      return;
    }
    length_ += static_cast<size_t>(n);
  }
  size_t length() const { return failed_ ? 0 : length_; }

 private:
  char* buffer_;
  size_t capacity_;
  size_t length_ = 0;
  bool failed_ = false;
};
}  // namespace

const char* ActionName(int action) {
  return action >= 0 && action < kActions ? kActionNames[action] : "";
}
int LoadSettings(SaveFile& file, Settings& settings, FILE* reportTo) {
  settings = Settings{};
  if (!file.located()) return 0;
  IniReport report(file.path(), reportTo);
  Loading loading;
  loading.settings = &settings;
  IniRead read = ReadIniFile(file.path(), OnSetting, &loading, report);
  if (read == IniRead::Read) {
    // Clashes can be judged only after the last line, since a key taken on one line may be given
    // up by a later line for the same action.
    SettleKeyClashes(loading, report);
    SettlePadClashes(loading, report);
  }
  report.Finish();
  // The player's file stays as it is until a change is saved; then it is kept aside.
  file.keepDamaged = KeepAsideAtFirstSave(read, report.problems());
  return report.problems();
}

// The text is built from the Settings alone, so comments and unknown entries a player added to the
// file are not carried over.
size_t FormatSettings(const Settings& s, char* buffer, size_t capacity) {
  TextOut out(buffer, capacity);
  out.Add(
      "; Kelvaro settings. The game writes this file when a setting is changed on its options\n"
      "; screen; it may also be edited while the game is not running.\n\n");
  out.Add("[display]\n; ask (the question at start), window or fullscreen\nmode = %s\n",
          kDisplayNames[static_cast<int>(s.display)]);
  if (s.windowScale == 0)
    out.Add("; auto (as large as the screen allows) or 1 to %d times 640 x 480\nscale = auto\n",
            kMaxWindowScale);
  else
    out.Add("; auto (as large as the screen allows) or 1 to %d times 640 x 480\nscale = %d\n",
            kMaxWindowScale, s.windowScale);
  out.Add("; auto (sharp at whole multiples, smooth otherwise), sharp or smooth\npicture = %s\n",
          kPictureNames[static_cast<int>(s.picture)]);
  out.Add("; on or off\nvsync = %s\n", kOnOffNames[s.vsync ? 1 : 0]);
  out.Add(
      "; auto (through the GPU where there is a real one), gpu or software; from the next "
      "start\npresent = %s\n\n",
      kPresentNames[static_cast<int>(s.present)]);
  out.Add("[sound]\n; 0 to %d percent\nmusic = %d\neffects = %d\n\n", kVolumeMax, s.musicVolume,
          s.effectVolume);
  out.Add(
      "[game]\n; english, japanese or english-everywhere: english keeps the pause menu and the "
      "continue prompt in Japanese, english-everywhere shows them in English too\n"
      "language = %s\n\n",
      kLanguageNames[static_cast<int>(s.language)]);
  out.Add(
      "[practice]\n; full (the stage's whole opening, as in a fight) or short (the boss comes in "
      "at once)\nopening = %s\n\n",
      kOpeningNames[static_cast<int>(s.practiceOpening)]);
  out.Add("[keys]\n; up to %d keys each, separated by commas; the screenshot may have none\n",
          kKeysPerAction);
  for (int a = 0; a < kActions; ++a) {
    out.Add("%s = ", kActionNames[a]);
    int written = 0;
    for (int key : s.keys[a]) {
      // Empty places and keys without a name are left out. If nothing remains, "none" is written,
      // because an empty value would be reported as an empty key name at the next load.
      if (key < 0 || KeyName(key) == nullptr) continue;
      out.Add("%s%s", written++ > 0 ? ", " : "", KeyName(key));
    }
    out.Add("%s\n", written == 0 ? "none" : "");
  }
  out.Add("\n[pad]\n; Up, Down, Left, Right (stick and d-pad), Button1 to Button27, or none\n");
  for (int a = 0; a < kActions; ++a) {
    out.Add("%s = ", kActionNames[a]);
    int written = 0;
    // Names come out in bit order, not in the order the player typed them: a mask of 17 (1 + 16)
    // gives bit 0, then bit 4.
    for (int i = 0; i < kPadBits; ++i) {
      if ((s.padBits[a] & (1 << i)) != 0)
        out.Add("%s%s", written++ > 0 ? ", " : "", PadBitName(1 << i));
    }
    out.Add("%s\n", written == 0 ? "none" : "");
  }
  return out.length();
}

// A three-way merge. If this game changed music from 80 to 50 and the file now has effects at 30,
// `onto` ends with music 50 and effects 30. Where both changed the same setting, `after` wins. A
// new member of Settings needs its own step here, or a change to it is not saved.
void ApplySettingsChanges(const Settings& before, const Settings& after, Settings& onto) {
  auto take = [](const auto& was, const auto& is, auto& into) {
    if (!(is == was)) into = is;
  };
  take(before.display, after.display, onto.display);
  take(before.windowScale, after.windowScale, onto.windowScale);
  take(before.picture, after.picture, onto.picture);
  take(before.vsync, after.vsync, onto.vsync);
  take(before.present, after.present, onto.present);
  take(before.musicVolume, after.musicVolume, onto.musicVolume);
  take(before.effectVolume, after.effectVolume, onto.effectVolume);
  take(before.language, after.language, onto.language);
  take(before.practiceOpening, after.practiceOpening, onto.practiceOpening);
  // The bindings of one device are one choice: a key moves from one action to another, so
  // mixing two games' bindings action by action could leave a key on two actions or an action
  // with none. Each game's set was checked whole.
  if (std::memcmp(before.keys, after.keys, sizeof after.keys) != 0) {
    std::memcpy(onto.keys, after.keys, sizeof onto.keys);
  }
  if (std::memcmp(before.padBits, after.padBits, sizeof after.padBits) != 0) {
    std::memcpy(onto.padBits, after.padBits, sizeof onto.padBits);
  }
}

bool SaveSettings(SaveFile& file, Settings& saved, const Settings& settings) {
  char text[4096];
  bool kept = file.Save(text, sizeof text, [&](char* out, size_t capacity) {
    // The file as it is now: another game may have kept changes of its own since.
    Settings onDisk;
    // This also sets file.keepDamaged afresh, from the state the file is in now.
    LoadSettings(file, onDisk, nullptr);
    ApplySettingsChanges(saved, settings, onDisk);
    return FormatSettings(onDisk, out, capacity);
  });
  // Takes `settings`, not the merged values. If another game set effects to 30 while this one
  // holds 100, remembering 30 would make the next save see a change from 30 to 100 and undo the
  // other game's choice. After a failed save `saved` stays, so the same changes are tried again.
  if (kept) saved = settings;
  return kept;
}
