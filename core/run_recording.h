// Recorded runs: the random seed of the run and pad 0's buttons on every pass of the main loop,
// which is all it takes to play the same game again.
//
// File layout (little-endian): the 8 bytes "KELVREC1", the seed as a 32-bit int, then one
// 16-bit button mask per pass (bit b = button b of pad 0 held).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class RunRecorder {
 public:
  ~RunRecorder();
  // Creates the file; false with `error` set when it cannot.
  bool Open(const char* path, std::string& error);
  // Writes the header, once the run's seed is known.
  void Begin(int seed);
  void Append(uint16_t buttons);
  // Flushes and closes; false if anything could not be written.
  bool Close();

 private:
  FILE* file_ = nullptr;
  bool failed_ = false;
};

struct RunRecording {
  int seed = 0;
  std::vector<uint16_t> passes;
};

class Input;

// Pad 0's held buttons as a mask, and the same mask fed back in place of a poll of the devices
// (the button history advances exactly as a poll would advance it).
uint16_t Pad0Buttons(const Input& input);
void ApplyRecordedButtons(Input& input, uint16_t buttons);

// Reads a whole recording; false with `error` set for a missing, foreign or truncated file.
bool LoadRunRecording(const char* path, RunRecording& recording, std::string& error);
