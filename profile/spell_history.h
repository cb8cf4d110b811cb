// How often each of the five spells was tried and captured, in full fights and in practice,
// kept from one run of the game to the next in spell_history.ini in the player's data folder.
#pragma once

#include <cstddef>
#include <cstdio>

class SaveFile;

constexpr int kSpells = 5;
constexpr int kMaxHistoryCount = 999999999;

struct SpellTally {
  int tries = 0;
  int captures = 0;
};

struct SpellHistory {
  SpellTally fight[kSpells];     // within full fights
  SpellTally practice[kSpells];  // in spell practice

  // `spell` 1..5; counts stop at kMaxHistoryCount.
  void CountTry(int spell, bool inPractice);
  void CountCapture(int spell, bool inPractice);
};

// Reads the history file into `history` (all zero first). Each line the game cannot use is
// reported on `report` with the file and line and counts as zero; the player's file is kept
// aside at the first save. Returns the number of problems.
int LoadSpellHistory(SaveFile& file, SpellHistory& history, FILE* report);
size_t FormatSpellHistory(const SpellHistory& history, char* buffer, size_t capacity);
// Adds this game's counting since `saved` (what it last read or wrote) to the counts of the file
// as it is at that moment, so that another game's tries made meanwhile stay counted; `history`
// and `saved` become what was written. False if the file could not be written (said once).
bool SaveSpellHistory(SaveFile& file, SpellHistory& saved, SpellHistory& history);
