// Everything written to a FILE*, as a string: what the game says on its report streams.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <string>

// A nameless temporary file, read back from its start: every system has one.
class CapturedOutput {
 public:
  CapturedOutput() : file(tmpfile()) {}
  ~CapturedOutput() {
    if (file != nullptr) fclose(file);
  }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;
  std::string Text() {
    fflush(file);
    long end = ftell(file);
    std::string text(end > 0 ? static_cast<size_t>(end) : 0, '\0');
    rewind(file);
    text.resize(fread(text.data(), 1, text.size(), file));
    fseek(file, 0, SEEK_END);
    return text;
  }
  FILE* file;
};
