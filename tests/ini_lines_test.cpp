// The browser build's INI parser against Debian's libinih, which the desktop uses: the same
// lines must give the same entries, sections and error lines, so the player's files read the
// same in both builds.
#include "platform/system/ini/ini_lines.h"

#include <gtest/gtest.h>
#include <ini.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {
struct TextStream {
  const std::string* text;
  size_t pos = 0;
};

// As fgets: up to capacity - 1 characters, up to and with the line's '\n'.
char* ReadText(char* line, int capacity, void* stream) {
  TextStream& s = *static_cast<TextStream*>(stream);
  if (s.pos >= s.text->size()) return nullptr;
  size_t n = 0;
  while (s.pos < s.text->size() && n + 1 < static_cast<size_t>(capacity)) {
    char c = (*s.text)[s.pos++];
    line[n++] = c;
    if (c == '\n') break;
  }
  line[n] = '\0';
  return line;
}

// Every call, in order; a handler refuses the names "refused".
int Collect(void* user, const char* section, const char* name, const char* value) {
  *static_cast<std::string*>(user) += std::string(section) + "|" + name + "|" + value + "\n";
  return std::strcmp(name, "refused") != 0;
}

struct Outcome {
  std::string calls;
  int result;
};

Outcome WithLibinih(const std::string& text, bool multiline) {
  Outcome out{};
  TextStream stream{&text};
  bool saved = ini_allow_multiline;
  ini_allow_multiline = multiline;
  out.result = ini_parse_stream(ReadText, &stream, Collect, &out.calls);
  ini_allow_multiline = saved;
  return out;
}

Outcome WithOurs(const std::string& text, bool multiline) {
  Outcome out{};
  TextStream stream{&text};
  ini_lines::Options options;
  options.multiline = multiline;
  out.result = ini_lines::ParseStream(ReadText, &stream, Collect, &out.calls, options);
  return out;
}

const std::string kCases[] = {
    "",
    "\n\n   \n",
    "; a comment\n# another\n  ; indented\n",
    "volume = 80\n",
    "volume=80\nname : value\n",
    "  spaced   =   out   \t\n",
    "crlf = yes\r\nnext = too\r\n",
    "\xEF\xBB\xBFmark = first\n",
    "first = 1\n\xEF\xBB\xBFmark = second\n",
    "[display]\nscale = 2\n[sound]\nmusic = 50\n",
    "[ spaced heading ]\nx = 1\n",
    "[heading] trailing words\nx = 1\n",
    "[broken\nx = 1\n",
    "[with ;comment]\nx = 1\n",
    "value = a ; comment\n",
    "value = a;not a comment\n",
    "value = ;only comment\n",
    "empty =\n",
    "= no name\n",
    "no delimiter here\n",
    "a = 1 = 2\n",
    "a : b = c\n",
    "name = first\n  continued\n\tand more\n",
    "[s]\n  indented = first line\n",
    "refused = 1\nfine = 2\nrefused = 3\n",
    "bad line\nrefused = 2\n",
    std::string("long = ") + std::string(300, 'x') + "\nafter = 1\n",
    std::string(70, 'n') + " = long name\n",
    "[" + std::string(70, 's') + "]\nx = 1\n",
    "tab\t=\tvalues\t;\tcomment\n",
    "last line without end = 1",
};
}  // namespace

TEST(IniLines, SameAsLibinih) {
  for (bool multiline : {true, false}) {
    for (const std::string& text : kCases) {
      Outcome theirs = WithLibinih(text, multiline);
      Outcome ours = WithOurs(text, multiline);
      EXPECT_EQ(ours.calls, theirs.calls) << "text: " << text << " multiline " << multiline;
      EXPECT_EQ(ours.result, theirs.result) << "text: " << text << " multiline " << multiline;
    }
  }
}

// The parser itself, not only its agreement: entries, continuations, refused and broken lines.
TEST(IniLines, ContinuationsAndRefusedLines) {
  Outcome o = WithOurs("[s]\na = 1\n  b\nrefused = 2\n", true);
  EXPECT_EQ(o.calls, "s|a|1\ns|a|b\ns|refused|2\n");
  EXPECT_EQ(o.result, 4);
  EXPECT_EQ(WithOurs("[broken\n", true).result, 1);
}
