#include "platform/system/ini/ini_lines.h"

#include <cctype>
#include <cstring>

namespace ini_lines {
namespace {
constexpr int kMaxLine = 200;  // longer lines reach the parser cut, as libinih's stack buffer
constexpr int kMaxSection = 50;
constexpr int kMaxName = 50;

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

char* SkipSpace(char* s) {
  while (*s != '\0' && IsSpace(*s)) ++s;
  return s;
}

char* StripEnd(char* s) {
  char* p = s + std::strlen(s);
  while (p > s && IsSpace(*--p)) *p = '\0';
  return s;
}

// The first of `chars` (any character when null), or an inline comment: a ';' after
// white space; the string's end if neither.
char* FindOrComment(char* s, const char* chars, bool inlineComments) {
  bool afterSpace = false;
  while (*s != '\0' && (chars == nullptr || std::strchr(chars, *s) == nullptr) &&
         !(inlineComments && afterSpace && *s == ';')) {
    afterSpace = IsSpace(*s);
    ++s;
  }
  return s;
}

// Copies at most size - 1 characters and always ends the copy.
void CopyCut(char* to, const char* from, size_t size) {
  size_t length = strnlen(from, size - 1);
  std::memcpy(to, from, length);
  to[length] = '\0';
}
}  // namespace

int ParseStream(Reader reader, void* stream, Handler handler, void* user, const Options& options) {
  char line[kMaxLine];
  char section[kMaxSection] = "";
  char previousName[kMaxName] = "";
  int lineNumber = 0;
  int error = 0;
  while (reader(line, kMaxLine, stream) != nullptr) {
    ++lineNumber;
    char* start = line;
    if (options.byteOrderMark && lineNumber == 1 && std::strncmp(start, "\xEF\xBB\xBF", 3) == 0) {
      start += 3;
    }
    start = SkipSpace(StripEnd(start));
    // An empty line counts as a comment, as in libinih.
    if (*start == '\0' || *start == ';' || *start == '#') continue;
    if (options.multiline && previousName[0] != '\0' && start > line) {
      if (handler(user, section, previousName, start) == 0 && error == 0) error = lineNumber;
    } else if (*start == '[') {
      char* end = FindOrComment(start + 1, "]", options.inlineComments);
      if (*end == ']') {
        *end = '\0';
        CopyCut(section, start + 1, sizeof section);
        previousName[0] = '\0';
      } else if (error == 0) {
        error = lineNumber;
      }
    } else {
      char* end = FindOrComment(start, "=:", options.inlineComments);
      if (*end == '=' || *end == ':') {
        *end = '\0';
        char* name = StripEnd(start);
        char* value = end + 1;
        if (options.inlineComments) {
          end = FindOrComment(value, nullptr, true);
          if (*end != '\0') *end = '\0';
        }
        value = SkipSpace(value);
        StripEnd(value);
        CopyCut(previousName, name, sizeof previousName);
        if (handler(user, section, name, value) == 0 && error == 0) error = lineNumber;
      } else if (error == 0) {
        error = lineNumber;
      }
    }
  }
  return error;
}
}  // namespace ini_lines
