// Recorded runs: the file round trip, damaged files, and a replay that retraces the run.
#include "core/run_recording.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/game_context.h"
#include "core/main_loop.h"
#include "core/state_digest.h"
#include "input/input.h"
#include "platform/recording_backend.h"

namespace {
std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Header(uint32_t seed) {
  std::vector<uint8_t> bytes = {'K', 'E', 'L', 'V', 'R', 'E', 'C', '1'};
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(seed >> (8 * i)));
  return bytes;
}
}  // namespace

TEST(RunRecording, WritesAndReadsBackSeedAndButtons) {
  std::string path = TempPath("kelvaro_roundtrip.rec");
  std::string error;
  RunRecorder recorder;
  ASSERT_TRUE(recorder.Open(path.c_str(), error)) << error;
  recorder.Begin(201);
  for (int buttons : {0x0000, 0x0040, 0x0141, 0xffff})
    recorder.Append(static_cast<uint16_t>(buttons));
  ASSERT_TRUE(recorder.Close());

  RunRecording recording;
  ASSERT_TRUE(LoadRunRecording(path.c_str(), recording, error)) << error;
  EXPECT_EQ(recording.seed, 201);
  EXPECT_EQ(recording.passes, (std::vector<uint16_t>{0x0000, 0x0040, 0x0141, 0xffff}));
  std::filesystem::remove(path);
}

TEST(RunRecording, DamagedFilesAreRejectedWithAReason) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> oddLength = Header(3);
  oddLength.push_back(0x40);
  std::vector<uint8_t> foreign = Header(3);
  foreign[0] = 'X';
  const Case cases[] = {
      {"empty", {}},
      {"short header", {'K', 'E', 'L', 'V'}},
      {"foreign magic", foreign},
      {"half a pass", oddLength},
      {"seed out of range", Header(256)},
  };
  for (const Case& c : cases) {
    std::string path = TempPath("kelvaro_damaged.rec");
    WriteBytes(path, c.bytes);
    RunRecording recording;
    std::string error;
    EXPECT_FALSE(LoadRunRecording(path.c_str(), recording, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_TRUE(recording.passes.empty()) << c.what;
    std::filesystem::remove(path);
  }
  RunRecording recording;
  std::string error;
  EXPECT_FALSE(LoadRunRecording(TempPath("kelvaro_missing.rec").c_str(), recording, error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(RunRecording, ReplayedButtonsAdvanceTheHistoryLikeAPoll) {
  Input input;
  ApplyRecordedButtons(input, 1u << ButtonFocus);
  ApplyRecordedButtons(input, 1u << ButtonFocus);
  EXPECT_TRUE(input.pressed[0][ButtonFocus]);
  EXPECT_TRUE(input.previous[0][ButtonFocus]);
  EXPECT_EQ(input.heldFrames[0][ButtonFocus], 2);
  EXPECT_EQ(Pad0Buttons(input), 1u << ButtonFocus);
  ApplyRecordedButtons(input, 0);
  EXPECT_FALSE(input.pressed[0][ButtonFocus]);
  EXPECT_EQ(input.heldFrames[0][ButtonFocus], 0);
}

namespace {
// Plays `passes` passes on a fresh game with scripted keys; returns the digests printed every
// 300 updates and the final one.
std::vector<uint64_t> PlayScripted(MainLoopState& loop, int passes, bool pressKeys) {
  RecordingBackend platform;
  platform.recording = false;
  platform.clockFollowsPresents = true;
  UseBackend(&platform);
  gGame = GameContext{};
  std::vector<uint64_t> digests;
  EXPECT_TRUE(StartUp(gGame));
  BeginRun(gGame, loop);
  for (int pass = 0; pass < passes; ++pass) {
    if (pressKeys) {
      // Start, then weave left and right with focus now and then.
      platform.PressKey(kKeyLeftShift, pass == 2 || (pass > 200 && pass % 97 < 30));
      platform.PressKey(kKeyLeft, pass > 150 && pass % 120 < 50);
      platform.PressKey(kKeyRight, pass > 150 && pass % 120 >= 60);
      platform.PressKey(kKeyUp, pass > 300 && pass % 400 < 100);
    }
    if (!RunMainLoopPass(gGame, loop)) break;
    if (loop.updates % 300 == 0) digests.push_back(DigestGameState(gGame));
  }
  digests.push_back(DigestGameState(gGame));
  ShutDown(gGame);
  UseBackend(nullptr);
  return digests;
}
}  // namespace

TEST(RunRecording, AReplayRetracesTheRecordedRun) {
  std::string path = TempPath("kelvaro_retrace.rec");
  std::string error;
  RunRecorder recorder;
  ASSERT_TRUE(recorder.Open(path.c_str(), error)) << error;
  MainLoopState recordLoop;
  recordLoop.recorder = &recorder;
  std::vector<uint64_t> recorded = PlayScripted(recordLoop, 1500, true);
  ASSERT_TRUE(recorder.Close());

  RunRecording recording;
  ASSERT_TRUE(LoadRunRecording(path.c_str(), recording, error)) << error;
  ASSERT_EQ(recording.passes.size(), 1500u);
  MainLoopState replayLoop;
  replayLoop.replay = &recording;
  std::vector<uint64_t> replayed = PlayScripted(replayLoop, 2000, false);
  EXPECT_EQ(replayLoop.updates, 1500);
  EXPECT_EQ(recorded, replayed);
  std::filesystem::remove(path);
}
