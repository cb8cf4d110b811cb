// Reading the player's small INI files (the settings, the spell history) with libinih. Each
// line the game cannot use becomes one report naming the file and the line; nothing in the
// file is ever changed by reading it.
#pragma once

#include <cstdio>

// Collects what was wrong with a file: one line per problem, "FILE:LINE: what was done".
class IniReport {
 public:
  IniReport(const char* path, FILE* out) : path_(path), out_(out) {}

  // Line 0 speaks of the file as a whole.
  void Problem(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
  int problems() const { return problems_; }
  // Says how many more there were when the reports were cut short; called once all is read.
  void Finish();

 private:
  // A damaged or foreign file could hold thousands of bad lines; the first ones say enough.
  static constexpr int kMaxLines = 20;
  const char* path_;
  FILE* out_;
  int problems_ = 0;
};

// Called for each "name = value" line, with its section ("" before the first heading) and
// its line number; the handler reports what it cannot use.
using IniEntryHandler = void (*)(void* user, const char* section, const char* name,
                                 const char* value, int line, IniReport& report);

enum class IniRead {
  Missing,   // no file: the defaults, and nothing to say
  Read,      // read; problems, if any, were reported line by line
  NotAFile,  // something else has the name, or it cannot be looked at (reported): the defaults
  Refused,   // a file, but not one of ours: unreadable or far too large (reported): the defaults
};

IniRead ReadIniFile(const char* path, IniEntryHandler handler, void* user, IniReport& report);

// Whether the player's file, as it was read, is kept aside at the first save: it had lines the
// game could not use, or it was refused whole.
inline bool KeepAsideAtFirstSave(IniRead read, int problems) {
  return (read == IniRead::Read && problems > 0) || read == IniRead::Refused;
}
