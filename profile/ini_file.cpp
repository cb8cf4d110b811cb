#include "profile/ini_file.h"

#include <ini.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "platform/quote_for_report.h"
#include "platform/system/bounded_file.h"

namespace {
// The player's files are a few hundred bytes; anything this large is not one of ours.
constexpr size_t kMaxFileBytes = 64 * 1024;

// libinih reads line by line through this stream, which counts the lines, so that every
// report can name its line, and notices the lines that libinih passes over in silence.
struct LineStream {
  const char* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  int line = 0;              // the line last handed to libinih
  bool lineIsEntry = false;  // it should have reached the handler as "name = value"
  bool lineHandled = false;
  int brokenHeading = 0;  // line of a heading without its ']'; its entries are ignored
  IniEntryHandler handler = nullptr;
  void* user = nullptr;
  IniReport* report = nullptr;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

void CheckLastLine(LineStream& s) {
  if (s.lineIsEntry && !s.lineHandled) {
    s.report->Problem(s.line, "not a setting (\"name = value\" expected); ignored");
  }
  s.lineIsEntry = false;
}

char* ReadLine(char* out, int capacity, void* stream) {
  LineStream& s = *static_cast<LineStream*>(stream);
  CheckLastLine(s);
  if (s.pos >= s.size) return nullptr;
  size_t end = s.pos;
  while (end < s.size && s.data[end] != '\n') ++end;
  const char* text = s.data + s.pos;
  size_t length = end - s.pos;
  s.pos = end < s.size ? end + 1 : end;
  ++s.line;
  s.lineHandled = false;
  out[0] = '\0';
  // libinih would cut a longer line in two and read the rest as a line of its own.
  if (length + 2 > static_cast<size_t>(capacity)) {
    s.report->Problem(s.line, "line too long; ignored");
    return out;
  }
  if (std::memchr(text, '\0', length) != nullptr) {
    s.report->Problem(s.line, "unreadable characters; line ignored");
    return out;
  }
  std::memcpy(out, text, length);
  out[length] = '\0';

  const char* start = out;
  if (s.line == 1 && std::strncmp(start, "\xEF\xBB\xBF", 3) == 0) start += 3;
  while (IsSpace(*start)) ++start;
  if (*start == '\0' || *start == ';' || *start == '#') return out;
  if (*start == '[') {
    if (std::strchr(start, ']') != nullptr) {
      s.brokenHeading = 0;
    } else {
      s.report->Problem(s.line, "section heading without ']'; the lines under it are ignored");
      s.brokenHeading = s.line;
    }
    return out;
  }
  s.lineIsEntry = true;
  return out;
}

int OnEntry(void* stream, const char* section, const char* name, const char* value) {
  LineStream& s = *static_cast<LineStream*>(stream);
  s.lineHandled = true;
  if (s.brokenHeading != 0) {
    char quoted[48];
    QuoteForReport(name, quoted, sizeof quoted);
    s.report->Problem(s.line, "\"%s\" is under the broken heading of line %d; ignored", quoted,
                      s.brokenHeading);
    return 1;
  }
  s.handler(s.user, section, name, value, s.line, *s.report);
  return 1;
}
}  // namespace

void IniReport::Problem(int line, const char* format, ...) {
  ++problems_;
  if (out_ == nullptr || problems_ > kMaxLines) return;
  char message[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  if (line > 0)
    std::fprintf(out_, "kelvaro: %s:%d: %s\n", PrintablePath(path_).text, line, message);
  else
    std::fprintf(out_, "kelvaro: %s: %s\n", PrintablePath(path_).text, message);
}

void IniReport::Finish() {
  if (out_ != nullptr && problems_ > kMaxLines) {
    std::fprintf(out_, "kelvaro: %s: %d more problems not shown\n", PrintablePath(path_).text,
                 problems_ - kMaxLines);
  }
}

IniRead ReadIniFile(const char* path, IniEntryHandler handler, void* user, IniReport& report) {
  BoundedFile file(path, kMaxFileBytes);
  if (file.status == BoundedFile::Status::CannotOpen) {
    if (file.error == ENOENT) return IniRead::Missing;
    report.Problem(0, "cannot be read (%s); the defaults are used", std::strerror(file.error));
    // A file that is there but may not be read is still the player's to keep.
    struct stat info {};
    bool aFile = file.error == EACCES && stat(path, &info) == 0 && S_ISREG(info.st_mode);
    return aFile ? IniRead::Refused : IniRead::NotAFile;
  }
  // One buffer for every read: a save reads its file again during play, which allocates
  // nothing. The game reads its files one at a time, on its one thread.
  static char bytes[kMaxFileBytes];
  const char* problem = nullptr;
  IniRead refusal = IniRead::Refused;
  if (file.status == BoundedFile::Status::NotAFile) {
    problem = "is not a regular file";
    refusal = IniRead::NotAFile;
  } else if (file.status == BoundedFile::Status::TooLarge) {
    problem = "is far too large to be ours";
  } else if (file.ReadAll(bytes) != file.size) {
    problem = "could not be read to its end";
  }
  if (problem != nullptr) {
    report.Problem(0, "%s; the defaults are used", problem);
    return refusal;
  }
  size_t size = file.size;

  LineStream stream;
  stream.data = bytes;
  stream.size = size;
  stream.handler = handler;
  stream.user = user;
  stream.report = &report;
  // An indented line is a line of its own here, not the continuation of the one above.
  ini_allow_multiline = false;
  ini_parse_stream(ReadLine, &stream, OnEntry, &stream);
  CheckLastLine(stream);
  return IniRead::Read;
}
