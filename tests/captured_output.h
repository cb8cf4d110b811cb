// Everything written to a FILE*, as a string: what the game says on its report streams.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <string>

class CapturedOutput {
 public:
  CapturedOutput() : file(open_memstream(&buffer_, &size_)) {}
  ~CapturedOutput() {
    if (file != nullptr) fclose(file);
    free(buffer_);
  }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;
  std::string Text() {
    fflush(file);
    return std::string(buffer_, size_);
  }
  FILE* file;

 private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
};
