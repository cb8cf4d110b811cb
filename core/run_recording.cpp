/*
 * Stores a run as a seed and one button mask per pass, and feeds it back later. A recorder is used
 * in the order Open, Begin, one Append per pass, Close; write errors are only remembered along the
 * way and come out in the result of Close. LoadRunRecording checks size, magic and seed before
 * reading the masks, and leaves the caller either a whole recording or an empty one.
 */
#include "core/run_recording.h"

#include <cerrno>
#include <cstring>

#include "input/input.h"

namespace {
constexpr char kMagic[8] = {'K', 'E', 'L', 'V', 'R', 'E', 'C', '1'};
constexpr long kHeaderBytes = 12;
// A day of play at 60 passes a second: anything longer is not one of ours.
constexpr long kMaxPasses = 60L * 60 * 60 * 24;
}  // namespace

// Closes a file still open, but the result is lost here; call Close first when it matters.
RunRecorder::~RunRecorder() { Close(); }

bool RunRecorder::Open(const char* path, std::string& error) {
  file_ = std::fopen(path, "wb");
  if (file_ == nullptr) {
    error = std::string("cannot create the recording \"") + path + "\": " + std::strerror(errno);
    return false;
  }
  return true;
}

void RunRecorder::Begin(int seed) {
  if (file_ == nullptr) return;
  uint8_t header[kHeaderBytes];
  std::memcpy(header, kMagic, sizeof kMagic);
  // Lowest byte first, whatever the machine's own order: seed 200 is written as C8 00 00 00.
  for (int i = 0; i < 4; ++i)
    header[8 + i] = static_cast<uint8_t>(static_cast<uint32_t>(seed) >> (8 * i));
  failed_ = std::fwrite(header, 1, sizeof header, file_) != sizeof header;
}

void RunRecorder::Append(uint16_t buttons) {
  if (file_ == nullptr) return;
  uint8_t bytes[2] = {static_cast<uint8_t>(buttons & 0xff), static_cast<uint8_t>(buttons >> 8)};
  if (std::fwrite(bytes, 1, 2, file_) != 2) failed_ = true;
}

bool RunRecorder::Close() {
  // A second Close repeats the first result, and a recorder that was never opened reports success.
  if (file_ == nullptr) return !failed_;
  // Buffered bytes may reach the disk only now, so a full disk can show up first in this call.
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

bool LoadRunRecording(const char* path, RunRecording& recording, std::string& error) {
  recording = RunRecording{};
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    error = std::string("cannot open the recording \"") + path + "\": " + std::strerror(errno);
    return false;
  }
  std::fseek(file, 0, SEEK_END);
  long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  uint8_t header[kHeaderBytes] = {};
  bool ok = size >= kHeaderBytes && std::fread(header, 1, sizeof header, file) == sizeof header &&
            std::memcmp(header, kMagic, sizeof kMagic) == 0;
  if (!ok) {
    error = std::string("\"") + path + "\" is not a recorded run";
  } else if ((size - kHeaderBytes) % 2 != 0 || (size - kHeaderBytes) / 2 > kMaxPasses) {
    // The body must be whole 16-bit masks: a file of 20 bytes holds four passes, one of 21 is
    // refused.
    error = std::string("the recording \"") + path + "\" is truncated or damaged";
    ok = false;
  } else {
    uint32_t seed = 0;
    for (int i = 0; i < 4; ++i) seed |= static_cast<uint32_t>(header[8 + i]) << (8 * i);
    recording.seed = static_cast<int>(seed);
  }
  // A run's seed is one of the 256 values start-up can draw.
  if (ok && (recording.seed < 0 || recording.seed > 255)) {
    error = std::string("the recording \"") + path + "\" has a damaged header";
    ok = false;
  }
  if (ok) {
    std::vector<uint8_t> bytes(static_cast<size_t>(size - kHeaderBytes));
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
      error = std::string("cannot read the recording \"") + path + "\"";
      ok = false;
    } else {
      recording.passes.resize(bytes.size() / 2);
      for (size_t i = 0; i < recording.passes.size(); ++i) {
        // The low byte comes first: bytes 05 01 become 0x0105, buttons 0, 2 and 8 held.
        recording.passes[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
      }
    }
  }
  std::fclose(file);
  // The seed may already be filled in when a later check fails, so everything is cleared.
  if (!ok) recording = RunRecording{};
  return ok;
}

uint16_t Pad0Buttons(const Input& input) {
  uint16_t buttons = 0;
  // Buttons 0 and 3 held give 1 + 8 = 9. The mask has room for buttons 0 to 15 only.
  for (int b = 0; b < kButtonsPerPad; ++b) {
    if (input.pressed[0][b]) buttons = static_cast<uint16_t>(buttons | (1u << b));
  }
  return buttons;
}

void ApplyRecordedButtons(Input& input, uint16_t buttons) {
  for (int p = 0; p < kPads; ++p) {
    for (int b = 0; b < kButtonsPerPad; ++b) {
      // Pads other than 0 are set to released, so they cannot disturb a replay.
      bool held = p == 0 && (buttons >> b & 1u) != 0;
      // The old state must be saved before the next line overwrites it.
      input.previous[p][b] = input.pressed[p][b];
      input.pressed[p][b] = held;
      input.heldFrames[p][b] = held ? input.heldFrames[p][b] + 1 : 0;
    }
  }
}
