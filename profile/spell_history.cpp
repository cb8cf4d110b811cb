/*
 * Counts tries and captures per spell and keeps them in an ini file that several running games can
 * add to. Loading starts from zero and passes each entry to OnEntry, which finds its counter
 * through Field. Saving reads the file again, adds what this game counted since `saved`, and
 * writes the sum. `saved` must therefore be the state of the last load or save, or counts would be
 * added twice or lost.
 */
#include "profile/spell_history.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/quote_for_report.h"
#include "platform/system/save_file.h"
#include "profile/ini_file.h"

namespace {
constexpr const char* kEntryNames[4] = {"fight_tries", "fight_captures", "practice_tries",
                                        "practice_captures"};

struct Loading {
  SpellHistory* history = nullptr;
  int line[kSpells][4] = {};
};

// `entry` is an index into kEntryNames: 0 and 1 are fights, 2 and 3 practice, and the even ones
// are tries. Reordering the names breaks this.
int& Field(SpellHistory& h, int spell, int entry) {
  SpellTally& tally = entry < 2 ? h.fight[spell] : h.practice[spell];
  return entry % 2 == 0 ? tally.tries : tally.captures;
}

// "spell1" .. "spell5" -> 0 .. 4, or -1.
int SpellOfSection(const char* section) {
  // Matching five characters proves that section[5] exists, and the digit test that section[6]
  // does. The range test works only while kSpells is a single digit.
  if (strncasecmp(section, "spell", 5) != 0) return -1;
  if (section[5] < '1' || section[5] > '0' + kSpells || section[6] != '\0') return -1;
  return section[5] - '1';
}

void OnEntry(void* user, const char* section, const char* name, const char* value, int line,
             IniReport& report) {
  Loading& l = *static_cast<Loading*>(user);
  int spell = SpellOfSection(section);
  int entry = -1;
  // For an unknown section the loop does not run, so `entry` stays -1 and the report below covers
  // a bad section and a bad name alike.
  for (int i = 0; i < 4 && spell >= 0; ++i) {
    if (strcasecmp(name, kEntryNames[i]) == 0) entry = i;
  }
  char quoted[48];
  if (entry < 0) {
    char quotedSection[48];
    QuoteForReport(name, quoted, sizeof quoted);
    QuoteForReport(section, quotedSection, sizeof quotedSection);
    report.Problem(line, "unknown entry \"%s\" in [%s]; ignored", quoted, quotedSection);
    return;
  }
  if (l.line[spell][entry] != 0) {
    report.Problem(line, "%s of spell %d given again (first on line %d); this one is used",
                   kEntryNames[entry], spell + 1, l.line[spell][entry]);
  }
  l.line[spell][entry] = line;
  long long number = 0;
  // Nine digits at most give 999999999, which is kMaxHistoryCount, so the cast to int below loses
  // nothing.
  bool digits = *value != '\0' && std::strlen(value) <= 9;
  for (const char* c = value; digits && *c != '\0'; ++c) {
    digits = *c >= '0' && *c <= '9';
    number = number * 10 + (*c - '0');
  }
  if (!digits) {
    QuoteForReport(value, quoted, sizeof quoted);
    report.Problem(line, "%s of spell %d \"%s\" is not a count; counted as 0", kEntryNames[entry],
                   spell + 1, quoted);
    // Also wipes a good count from an earlier line for the same entry, as the last line is the one
    // that counts.
    Field(*l.history, spell, entry) = 0;
    return;
  }
  Field(*l.history, spell, entry) = static_cast<int>(number);
}
int AddClamped(int total, int was, int is) {
  // Adds only the growth since `was`: a file count of 12 with this game going from 5 to 8 gives
  // 15.
  long long sum = static_cast<long long>(total) + is - was;
  return static_cast<int>(std::clamp<long long>(sum, 0, kMaxHistoryCount));
}

void AddCounted(SpellTally& onto, const SpellTally& was, const SpellTally& is) {
  onto.tries = AddClamped(onto.tries, was.tries, is.tries);
  onto.captures = AddClamped(onto.captures, was.captures, is.captures);
}
}  // namespace

void SpellHistory::CountTry(int spell, bool inPractice) {
  if (spell < 1 || spell > kSpells) return;
  int& tries = (inPractice ? practice : fight)[spell - 1].tries;
  if (tries < kMaxHistoryCount) ++tries;
}

void SpellHistory::CountCapture(int spell, bool inPractice) {
  if (spell < 1 || spell > kSpells) return;
  int& captures = (inPractice ? practice : fight)[spell - 1].captures;
  if (captures < kMaxHistoryCount) ++captures;
}

int LoadSpellHistory(SaveFile& file, SpellHistory& history, FILE* reportTo) {
  history = SpellHistory{};
  if (!file.located()) return 0;
  IniReport report(file.path(), reportTo);
  Loading loading;
  loading.history = &history;
  IniRead read = ReadIniFile(file.path(), OnEntry, &loading, report);
  report.Finish();
  file.keepDamaged = KeepAsideAtFirstSave(read, report.problems());
  return report.problems();
}

size_t FormatSpellHistory(const SpellHistory& history, char* buffer, size_t capacity) {
  size_t length = 0;
  auto add = [&](int n) {
    if (n < 0 || static_cast<size_t>(n) >= capacity - length) {
      // A length equal to capacity marks failure: it ends the loop below and makes the result 0.
      // Text that fits always stays shorter, as the terminator needs a byte.
      length = capacity;
      return;
    }
    length += static_cast<size_t>(n);
  };
  add(std::snprintf(buffer, capacity,
                    "; Kelvaro spell history: how often each spell was tried and captured, in\n"
                    "; full fights and in spell practice. The game writes it after each fight.\n"));
  for (int s = 0; s < kSpells && length < capacity; ++s) {
    add(std::snprintf(buffer + length, capacity - length,
                      "\n[spell%d]\nfight_tries = %d\nfight_captures = %d\npractice_tries = %d\n"
                      "practice_captures = %d\n",
                      s + 1, history.fight[s].tries, history.fight[s].captures,
                      history.practice[s].tries, history.practice[s].captures));
  }
  return length < capacity ? length : 0;
}

bool SaveSpellHistory(SaveFile& file, SpellHistory& saved, SpellHistory& history) {
  char text[1024];
  SpellHistory merged;
  bool kept = file.Save(text, sizeof text, [&](char* out, size_t capacity) {
    // The counts as they are now, with this game's own counting since `saved` added: another
    // game's tries made meanwhile stay counted.
    LoadSpellHistory(file, merged, nullptr);
    for (int s = 0; s < kSpells; ++s) {
      AddCounted(merged.fight[s], saved.fight[s], history.fight[s]);
      AddCounted(merged.practice[s], saved.practice[s], history.practice[s]);
    }
    return FormatSpellHistory(merged, out, capacity);
  });
  // All three become equal, so the next save starts from a difference of zero and counts nothing
  // twice. `history` takes in the other games' counts here too. After a failure both stay as they
  // were, and the uncounted tries are added at the next save.
  if (kept) saved = history = merged;
  return kept;
}
