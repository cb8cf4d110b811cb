// Recorded runs: the file round trip, damaged and cut files, what a recording may be written
// over, and replays that check themselves against the digests stored in the recording.
#include "replay/files/run_recording.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/main_loop.h"
#include "app/stop_request.h"
#include "game/game_context.h"
#include "input/input.h"
#include "platform/headless/recording_backend.h"
#include "replay/state_digest.h"
#include "tests/file_size_limit.h"

namespace {
// A fresh folder for the test's files; the working folder (the game's run folder) stays.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvaro_rec_XXXXXX").string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::string Path(const char* name) const { return (folder / name).string(); }
  std::filesystem::path folder;
};

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void Put(std::vector<uint8_t>& bytes, uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> OldHeader(uint32_t seed) {
  std::vector<uint8_t> bytes = {'K', 'E', 'L', 'V', 'R', 'E', 'C', '1'};
  Put(bytes, seed, 4);
  return bytes;
}

const RunOrigin kOrigin{"kelvaro test build", 1396123, 0x0123456789abcdefull};

// A recording of `passes` passes (pass i holds the buttons i & 0xffff) with digest k + 1 stored
// after pass 300 (k + 1), and the end digest 0xe4d; without its trailer when `finish` is false.
void Record(const std::string& path, int passes, bool finish = true) {
  RunRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Open(path.c_str(), error)) << error;
  ASSERT_TRUE(recorder.Begin(201, kOrigin, error)) << error;
  for (int i = 1; i <= passes; ++i) {
    recorder.Append(static_cast<uint16_t>(i));
    if (i % kDigestInterval == 0) recorder.StoreDigest(static_cast<uint64_t>(i / kDigestInterval));
  }
  if (finish) {
    ASSERT_TRUE(recorder.Finish(0xe4d));
  } else {
    ASSERT_TRUE(recorder.Close());
  }
}
}  // namespace

TEST(RunRecording, WritesAndReadsBackSeedButtonsDigestsAndOrigin) {
  Scratch scratch;
  std::string path = scratch.Path("whole.rec");
  Record(path, 650);
  RunRecording recording;
  std::string error;
  ASSERT_TRUE(LoadRunRecording(path.c_str(), recording, error)) << error;
  EXPECT_EQ(recording.version, 2);
  EXPECT_EQ(recording.seed, 201);
  ASSERT_EQ(recording.passes.size(), 650u);
  EXPECT_EQ(recording.passes[0], 1);
  EXPECT_EQ(recording.passes[649], 650);
  EXPECT_EQ(recording.digests, (std::vector<uint64_t>{1, 2}));
  EXPECT_TRUE(recording.hasTrailer);
  EXPECT_FALSE(recording.CutShort());
  EXPECT_EQ(recording.endDigest, 0xe4du);
  EXPECT_EQ(recording.origin.build, kOrigin.build);
  EXPECT_EQ(recording.origin.assetsSize, kOrigin.assetsSize);
  EXPECT_EQ(recording.origin.assetsHash, kOrigin.assetsHash);
}

// A run begun in spell practice is written as version 3, with its spell after the seed; the
// rest reads as version 2 does. A run begun at the title stays version 2 (above).
TEST(RunRecording, APracticeRunCarriesItsSpell) {
  Scratch scratch;
  std::string path = scratch.Path("practice.rec");
  {
    RunRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(path.c_str(), error)) << error;
    ASSERT_TRUE(recorder.Begin(77, kOrigin, error, 4)) << error;
    for (int i = 1; i <= 320; ++i) {
      recorder.Append(static_cast<uint16_t>(i));
      if (i % kDigestInterval == 0) recorder.StoreDigest(9);
    }
    ASSERT_TRUE(recorder.Finish(0xabc));
  }
  std::vector<uint8_t> bytes = ReadBytes(path);
  ASSERT_GE(bytes.size(), 16u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "KELVREC3");
  RunRecording recording;
  std::string error;
  ASSERT_TRUE(LoadRunRecording(path.c_str(), recording, error)) << error;
  EXPECT_EQ(recording.version, 3);
  EXPECT_EQ(recording.practiceSpell, 4);
  EXPECT_EQ(recording.seed, 77);
  EXPECT_EQ(recording.passes.size(), 320u);
  EXPECT_EQ(recording.digests, std::vector<uint64_t>{9});
  EXPECT_EQ(recording.endDigest, 0xabcu);
  EXPECT_EQ(recording.origin.build, kOrigin.build);
  EXPECT_EQ(recording.origin.assetsHash, kOrigin.assetsHash);

  // A spell no practice can begin at is a damaged header.
  for (uint8_t spell : std::vector<uint8_t>{0, 6, 255}) {
    std::vector<uint8_t> damaged = bytes;
    damaged[12] = spell;
    WriteBytes(path, damaged);
    EXPECT_FALSE(LoadRunRecording(path.c_str(), recording, error)) << int{spell};
    EXPECT_NE(error.find("damaged header"), std::string::npos) << error;
  }
}

// A run begun with the short practice opening is written as version 4: after the seed the spell
// (0 for a run begun at the title) and the opening. With the full opening nothing changes.
TEST(RunRecording, TheShortPracticeOpeningIsCarriedInVersion4) {
  struct Case {
    int spell;
    bool shortOpening;
    const char* magic;
  };
  for (Case c : {Case{0, true, "KELVREC4"}, Case{3, true, "KELVREC4"}, Case{0, false, "KELVREC2"},
                 Case{3, false, "KELVREC3"}}) {
    SCOPED_TRACE(c.magic + std::to_string(c.spell));
    Scratch scratch;
    std::string path = scratch.Path("opening.rec");
    {
      RunRecorder recorder;
      std::string error;
      ASSERT_TRUE(recorder.Open(path.c_str(), error)) << error;
      ASSERT_TRUE(recorder.Begin(12, kOrigin, error, c.spell, c.shortOpening)) << error;
      for (int i = 1; i <= 310; ++i) {
        recorder.Append(static_cast<uint16_t>(i));
        if (i % kDigestInterval == 0) recorder.StoreDigest(5);
      }
      ASSERT_TRUE(recorder.Finish(0xdef));
    }
    std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), c.magic);
    RunRecording recording;
    std::string error;
    ASSERT_TRUE(LoadRunRecording(path.c_str(), recording, error)) << error;
    EXPECT_EQ(recording.shortOpening, c.shortOpening);
    EXPECT_EQ(recording.practiceSpell, c.spell);
    EXPECT_EQ(recording.seed, 12);
    EXPECT_EQ(recording.passes.size(), 310u);
    EXPECT_EQ(recording.passes[309], 310);
    EXPECT_EQ(recording.digests, std::vector<uint64_t>{5});
    EXPECT_EQ(recording.endDigest, 0xdefu);
    EXPECT_EQ(recording.origin.build, kOrigin.build);
    if (!c.shortOpening) continue;
    // A spell past the five, or an opening other than the short one, is a damaged header.
    for (auto [at, value] : std::vector<std::pair<int, uint8_t>>{{12, 6}, {16, 0}, {16, 2}}) {
      std::vector<uint8_t> damaged = bytes;
      damaged[at] = value;
      WriteBytes(path, damaged);
      EXPECT_FALSE(LoadRunRecording(path.c_str(), recording, error)) << at << " " << int{value};
      EXPECT_NE(error.find("damaged header"), std::string::npos) << error;
    }
  }
}

TEST(RunRecording, ReadsTheFirstFormat) {
  Scratch scratch;
  std::vector<uint8_t> bytes = OldHeader(42);
  for (int buttons : {0x0000, 0x0040, 0x0141, 0xffff}) Put(bytes, buttons, 2);
  WriteBytes(scratch.Path("old.rec"), bytes);
  RunRecording recording;
  std::string error;
  ASSERT_TRUE(LoadRunRecording(scratch.Path("old.rec").c_str(), recording, error)) << error;
  EXPECT_EQ(recording.version, 1);
  EXPECT_EQ(recording.seed, 42);
  EXPECT_EQ(recording.passes, (std::vector<uint16_t>{0x0000, 0x0040, 0x0141, 0xffff}));
  EXPECT_TRUE(recording.digests.empty());
  EXPECT_FALSE(recording.CutShort());
}

TEST(RunRecording, DamagedFilesAreRejectedWithAReason) {
  Scratch scratch;
  Record(scratch.Path("good.rec"), 310);
  std::vector<uint8_t> good = ReadBytes(scratch.Path("good.rec"));
  size_t header = 29 + kOrigin.build.size();

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> oddLength = OldHeader(3);
  oddLength.push_back(0x40);
  std::vector<uint8_t> foreign = OldHeader(3);
  foreign[0] = 'X';
  std::vector<uint8_t> controlInBuild = good;
  controlInBuild[29] = 0x1b;  // an escape: a terminal's control sequence in a message
  std::vector<uint8_t> seedOutOfRange = good;
  seedOutOfRange[9] = 1;
  std::vector<uint8_t> trailerDisagrees = good;
  trailerDisagrees[good.size() - 12] = 0x37;  // the pass count
  std::vector<uint8_t> headerCut(good.begin(), good.begin() + static_cast<long>(header) - 1);
  const Case cases[] = {
      {"empty", {}},
      {"short header", {'K', 'E', 'L', 'V'}},
      {"foreign magic", foreign},
      {"half a pass", oddLength},
      {"seed out of range", OldHeader(256)},
      {"header cut short", headerCut},
      {"control character in the build", controlInBuild},
      {"seed out of range, second format", seedOutOfRange},
      {"end marker disagrees with the length", trailerDisagrees},
  };
  for (const Case& c : cases) {
    std::string path = scratch.Path("damaged.rec");
    WriteBytes(path, c.bytes);
    RunRecording recording;
    std::string error;
    EXPECT_FALSE(LoadRunRecording(path.c_str(), recording, error)) << c.what;
    EXPECT_NE(error.find(path), std::string::npos) << c.what << ": " << error;
    EXPECT_TRUE(recording.passes.empty()) << c.what;
  }
  RunRecording recording;
  std::string error;
  EXPECT_FALSE(LoadRunRecording(scratch.Path("missing.rec").c_str(), recording, error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

// A recording that lost its end (a crash, a full disk) reads as far as it goes: every whole
// pass, every whole digest.
TEST(RunRecording, ACutRecordingReadsAsFarAsItGoes) {
  Scratch scratch;
  Record(scratch.Path("whole.rec"), 650);
  std::vector<uint8_t> whole = ReadBytes(scratch.Path("whole.rec"));
  size_t header = 29 + kOrigin.build.size();
  struct Case {
    const char* what;
    size_t bytes;
    size_t passes, digests;
  };
  const Case cases[] = {
      {"just the header", header, 0, 0},
      {"in the first group", header + 2 * 100 + 1, 100, 0},
      {"in the first digest", header + 600 + 5, 300, 0},
      {"after the first digest", header + 608, 300, 1},
      {"in the last group", header + 2 * 608 + 2 * 40, 640, 2},
      {"in the trailer", header + 2 * 608 + 2 * 50 + 10, 650, 2},
  };
  for (const Case& c : cases) {
    std::string path = scratch.Path("cut.rec");
    WriteBytes(path,
               std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(c.bytes)));
    RunRecording recording;
    std::string error;
    ASSERT_TRUE(LoadRunRecording(path.c_str(), recording, error)) << c.what << ": " << error;
    EXPECT_TRUE(recording.CutShort()) << c.what;
    EXPECT_EQ(recording.passes.size(), c.passes) << c.what;
    EXPECT_EQ(recording.digests.size(), c.digests) << c.what;
  }
}

// What is at the path decides: a recording is made only where nothing is lost by it.
TEST(RunRecording, ARecordingIsNeverWrittenOverWhatIsNotOne) {
  Scratch scratch;
  std::string precious = scratch.Path("zelvor.dat");
  WriteBytes(precious, {'a', 'r', 'c', 'h', 'i', 'v', 'e'});
  Record(scratch.Path("earlier.rec"), 10);
  std::filesystem::create_directory(scratch.folder / "folder");
  std::filesystem::create_symlink(scratch.folder / "earlier.rec", scratch.folder / "link.rec");
  std::filesystem::create_symlink(scratch.folder / "nowhere", scratch.folder / "dangling.rec");
  ASSERT_EQ(mkfifo(scratch.Path("fifo").c_str(), 0600), 0);
  WriteBytes(scratch.Path("empty.rec"), {});
  WriteBytes(scratch.Path("old.rec"), OldHeader(5));

  struct Case {
    const char* name;
    bool accepted;
  };
  const Case cases[] = {
      {"zelvor.dat", false},   {"folder", false},   {"link.rec", false},
      {"dangling.rec", false}, {"fifo", false},     {"missing/new.rec", false},
      {"new.rec", true},       {"empty.rec", true}, {"old.rec", true},
      {"earlier.rec", true},
  };
  for (const Case& c : cases) {
    std::string path = scratch.Path(c.name);
    // Read only what reads without waiting: a FIFO would wait for a writer.
    bool regular = std::filesystem::is_regular_file(std::filesystem::symlink_status(path));
    std::vector<uint8_t> before = regular ? ReadBytes(path) : std::vector<uint8_t>{};
    bool existed = std::filesystem::exists(std::filesystem::symlink_status(path));
    RunRecorder recorder;
    std::string error;
    EXPECT_EQ(recorder.Open(path.c_str(), error), c.accepted) << c.name << ": " << error;
    if (!c.accepted) {
      EXPECT_NE(error.find(path), std::string::npos) << c.name << ": " << error;
    }
    // Nothing is made or changed before the run begins.
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(path)), existed) << c.name;
    if (regular) {
      EXPECT_EQ(ReadBytes(path), before) << c.name;
    }
    if (c.accepted) {
      ASSERT_TRUE(recorder.Begin(7, kOrigin, error)) << c.name << ": " << error;
      ASSERT_TRUE(recorder.Finish(0));
      RunRecording recording;
      ASSERT_TRUE(LoadRunRecording(path.c_str(), recording, error)) << c.name << ": " << error;
      EXPECT_EQ(recording.seed, 7) << c.name;
    }
  }
  EXPECT_EQ(ReadBytes(precious), (std::vector<uint8_t>{'a', 'r', 'c', 'h', 'i', 'v', 'e'}));
  EXPECT_FALSE(std::filesystem::exists(scratch.folder / "nowhere"));
}

// A file name typed or pasted with escape codes is shown with '?' for each control character,
// as the player's files' messages show theirs, in every message that names a recording.
struct NamedCase {
  const char* name;
  const char* file;  // in the test's folder; "\x1b" is ESC, "\a" BEL
  const char* shown;
  bool record;  // --record (Open), or --replay (LoadRunRecording)
};
void PrintTo(const NamedCase& c, std::ostream* out) { *out << c.name; }
class RecordingMessages : public ::testing::TestWithParam<NamedCase> {};

TEST_P(RecordingMessages, NameTheFileWithoutItsControlCharacters) {
  const NamedCase& c = GetParam();
  Scratch scratch;
  WriteBytes(scratch.Path("\x1b[31mnot.rec"), {'n', 'o', 't', ' ', 'a', ' ', 'r', 'u', 'n'});
  std::string path = scratch.Path(c.file);
  std::string error;
  if (c.record) {
    RunRecorder recorder;
    EXPECT_FALSE(recorder.Open(path.c_str(), error));
  } else {
    RunRecording recording;
    EXPECT_FALSE(LoadRunRecording(path.c_str(), recording, error));
  }
  EXPECT_NE(error.find(c.shown), std::string::npos) << error;
  EXPECT_TRUE(std::none_of(error.begin(), error.end(), [](char ch) {
    return ch == '\x1b' || ch == '\a';
  })) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Names, RecordingMessages,
    ::testing::Values(
        NamedCase{"RecordIntoAMissingFolder", "\x1b]0;owned\a/new.rec", "?]0;owned?/new.rec", true},
        NamedCase{"RecordOverWhatIsNoRecording", "\x1b[31mnot.rec", "?[31mnot.rec", true},
        NamedCase{"ReplayAMissingFile", "\x1b[2Jgone.rec", "?[2Jgone.rec", false},
        NamedCase{"ReplayWhatIsNoRecording", "\x1b[31mnot.rec", "?[31mnot.rec", false}),
    [](const ::testing::TestParamInfo<NamedCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

// What was recorded up to a stored digest is on disk at once: a killed run keeps it.
TEST(RunRecording, EveryStoredDigestIsOnDiskAtOnce) {
  Scratch scratch;
  std::string path = scratch.Path("live.rec");
  RunRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Open(path.c_str(), error)) << error;
  ASSERT_TRUE(recorder.Begin(9, kOrigin, error)) << error;
  for (int round = 1; round <= 3; ++round) {
    for (int i = 0; i < kDigestInterval; ++i) recorder.Append(0x40);
    recorder.StoreDigest(static_cast<uint64_t>(round));
    RunRecording onDisk;
    ASSERT_TRUE(LoadRunRecording(path.c_str(), onDisk, error)) << error;
    EXPECT_EQ(onDisk.passes.size(), static_cast<size_t>(round * kDigestInterval));
    EXPECT_EQ(onDisk.digests.size(), static_cast<size_t>(round));
    EXPECT_TRUE(onDisk.CutShort());
  }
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
// Plays up to `passes` passes on a fresh game with scripted keys (or the replay), the run begun
// and ended as the program does; returns the digests every 300 updates and the final one.
// `stopAt` asks for a stop, as a signal would, after that many passes.
std::vector<uint64_t> PlayScripted(MainLoopState& loop, int passes, bool pressKeys,
                                   int stopAt = -1) {
  RecordingBackend platform;
  platform.recording = false;
  platform.clockFollowsPresents = true;
  UseBackend(&platform);
  gGame = GameContext{};
  std::vector<uint64_t> digests;
  EXPECT_TRUE(StartUp(gGame));
  if (BeginRun(gGame, loop)) {
    for (int pass = 0; pass < passes; ++pass) {
      if (pressKeys) {
        // Start, then weave left and right with focus now and then.
        platform.PressKey(kKeyLeftShift, pass == 2 || (pass > 200 && pass % 97 < 30));
        platform.PressKey(kKeyLeft, pass > 150 && pass % 120 < 50);
        platform.PressKey(kKeyRight, pass > 150 && pass % 120 >= 60);
        platform.PressKey(kKeyUp, pass > 300 && pass % 400 < 100);
      }
      if (pass == stopAt) RequestStop();
      int updates = loop.updates;
      bool goOn = RunMainLoopPass(gGame, loop);
      if (loop.updates != updates && loop.updates % kDigestInterval == 0) {
        digests.push_back(DigestGameState(gGame));
      }
      if (!goOn) break;
    }
    EndRun(gGame, loop);
    ClearStopRequest();
    digests.push_back(DigestGameState(gGame));
  }
  ShutDown(gGame);
  UseBackend(nullptr);
  return digests;
}

RunRecording RecordScripted(const std::string& path, int passes) {
  RunRecorder recorder;
  std::string error;
  EXPECT_TRUE(recorder.Open(path.c_str(), error)) << error;
  MainLoopState loop;
  loop.recorder = &recorder;
  PlayScripted(loop, passes, true);
  EXPECT_EQ(loop.outcome, RunOutcome::Ended);
  RunRecording recording;
  EXPECT_TRUE(LoadRunRecording(path.c_str(), recording, error)) << error;
  return recording;
}
}  // namespace

TEST(RunRecording, AReplayRetracesTheRecordedRunAndItsStoredDigests) {
  Scratch scratch;
  std::string path = scratch.Path("retrace.rec");
  RunRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Open(path.c_str(), error)) << error;
  MainLoopState recordLoop;
  recordLoop.recorder = &recorder;
  std::vector<uint64_t> recorded = PlayScripted(recordLoop, 1500, true);

  RunRecording recording;
  ASSERT_TRUE(LoadRunRecording(path.c_str(), recording, error)) << error;
  ASSERT_EQ(recording.passes.size(), 1500u);
  // The stored digests are the run's own.
  EXPECT_EQ(recording.digests, std::vector<uint64_t>(recorded.begin(), recorded.end() - 1));
  EXPECT_EQ(recording.endDigest, recorded.back());
  MainLoopState replayLoop;
  replayLoop.replay = &recording;
  std::vector<uint64_t> replayed = PlayScripted(replayLoop, 2000, false);
  EXPECT_EQ(replayLoop.updates, 1500);
  EXPECT_EQ(replayLoop.outcome, RunOutcome::Ended);
  EXPECT_EQ(recorded, replayed);
}

// A replay stops at the first stored digest it does not reproduce, and names the update and
// both digests.
TEST(RunRecording, AReplayStopsAtTheFirstDifference) {
  Scratch scratch;
  const RunRecording recorded = RecordScripted(scratch.Path("run.rec"), 1500);
  ASSERT_EQ(recorded.digests.size(), 5u);
  struct Case {
    const char* what;
    void (*change)(RunRecording&);
    int stopsAt;
  };
  const Case cases[] = {
      {"a stored digest", [](RunRecording& r) { r.digests[2] ^= 1; }, 900},
      {"a button after update 600", [](RunRecording& r) { r.passes[700] ^= 1u << ButtonUp; }, 900},
      {"the end digest", [](RunRecording& r) { r.endDigest ^= 1; }, 1500},
  };
  for (const Case& c : cases) {
    RunRecording changed = recorded;
    c.change(changed);
    MainLoopState loop;
    loop.replay = &changed;
    testing::internal::CaptureStderr();
    std::vector<uint64_t> replayed = PlayScripted(loop, 2000, false);
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(loop.outcome, RunOutcome::ReplayDiffers) << c.what;
    EXPECT_EQ(loop.updates, c.stopsAt) << c.what;
    EXPECT_EQ(loop.differsAt, c.stopsAt) << c.what;
    uint64_t stored = c.stopsAt == 1500 ? changed.endDigest : changed.digests[2];
    EXPECT_EQ(loop.recordedDigest, stored) << c.what;
    EXPECT_EQ(loop.replayedDigest, replayed.back()) << c.what;
    char digests[64];
    std::snprintf(digests, sizeof digests, "%016llx", static_cast<unsigned long long>(stored));
    EXPECT_NE(told.find("update " + std::to_string(c.stopsAt)), std::string::npos) << told;
    EXPECT_NE(told.find(digests), std::string::npos) << told;
  }
}

TEST(RunRecording, ACutRecordingReplaysWhatItHoldsAndSaysWhereItEnds) {
  Scratch scratch;
  std::string path = scratch.Path("cut.rec");
  RecordScripted(path, 1000);
  std::vector<uint8_t> bytes = ReadBytes(path);
  bytes.resize(bytes.size() - 20 - 2 * 37);  // the trailer and the last 37 passes
  WriteBytes(path, bytes);
  RunRecording cut;
  std::string error;
  ASSERT_TRUE(LoadRunRecording(path.c_str(), cut, error)) << error;
  MainLoopState loop;
  loop.replay = &cut;
  testing::internal::CaptureStderr();
  PlayScripted(loop, 2000, false);
  std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(loop.updates, 963);
  EXPECT_EQ(loop.outcome, RunOutcome::ReplayCutShort);
  EXPECT_NE(told.find("ends after update 963"), std::string::npos) << told;
}

// Closing the window of a replay stops watching it: where it stood then is not the end of the
// recorded run, so no end digest is printed, and the verdict says where it stopped. A window
// closed with the recording's last update ends the replay as its running out does.
TEST(RunRecording, AReplayWhoseWindowIsClosedBeforeItsEndPrintsNoEndDigest) {
  Scratch scratch;
  const RunRecording recorded = RecordScripted(scratch.Path("run.rec"), 1000);
  struct Case {
    int closeAfter;  // presents of the replay before the window closes
    bool endPrinted;
    const char* verdict;
  };
  const Case cases[] = {
      {200, false,
       "kelvaro: replay stopped at update 200 of 1000 (the window was closed): no stored "
       "digest was reached yet\n"},
      {400, false,
       "kelvaro: replay stopped at update 400 of 1000 (the window was closed): the 1 stored "
       "digest up to there matched\n"},
      {1000, true, "kelvaro: replay ok: 1000 updates, every stored digest matched\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closeAfter);
    RecordingBackend platform;
    platform.recording = false;
    platform.clockFollowsPresents = true;
    UseBackend(&platform);
    gGame = GameContext{};
    ASSERT_TRUE(StartUp(gGame));
    MainLoopState loop;
    loop.replay = &recorded;
    loop.printDigests = true;
    ASSERT_TRUE(BeginRun(gGame, loop));
    platform.closeAfterPresents = platform.presents + c.closeAfter;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    while (RunMainLoopPass(gGame, loop)) {
    }
    EndRun(gGame, loop);
    std::string told = testing::internal::GetCapturedStderr();
    std::string printed = testing::internal::GetCapturedStdout();
    ShutDown(gGame);
    UseBackend(nullptr);
    EXPECT_EQ(loop.updates, c.closeAfter);
    EXPECT_EQ(loop.outcome, RunOutcome::Ended);
    EXPECT_EQ(printed.find("end update") != std::string::npos, c.endPrinted) << printed;
    EXPECT_EQ(printed.find("update 300 digest") != std::string::npos, c.closeAfter >= 300)
        << printed;
    EXPECT_EQ(told, c.verdict);
  }
}

// Before a replay starts it says what it was made with, when that is not what it runs with.
TEST(RunRecording, AReplayOfOtherAssetsOrAnotherBuildSaysSoBeforeItStarts) {
  Scratch scratch;
  RunRecording recording = RecordScripted(scratch.Path("run.rec"), 10);
  struct Case {
    const char* what;
    void (*change)(RunOrigin&);
    const char* told;
  };
  const Case cases[] = {
      {"the same", [](RunOrigin&) {}, ""},
      {"other assets", [](RunOrigin& o) { o.assetsHash ^= 1; }, "another zelvor.dat"},
      {"another build", [](RunOrigin& o) { o.build = "kelvaro 0123abcd"; }, "kelvaro 0123abcd"},
  };
  for (const Case& c : cases) {
    RunRecording changed = recording;
    c.change(changed.origin);
    MainLoopState loop;
    loop.replay = &changed;
    RecordingBackend platform;
    platform.recording = false;
    UseBackend(&platform);
    gGame = GameContext{};
    ASSERT_TRUE(StartUp(gGame));
    testing::internal::CaptureStderr();
    BeginRun(gGame, loop);
    std::string told = testing::internal::GetCapturedStderr();
    ShutDown(gGame);
    UseBackend(nullptr);
    if (*c.told == '\0') {
      EXPECT_EQ(told, "") << c.what;
    } else {
      EXPECT_NE(told.find(c.told), std::string::npos) << c.what << ": " << told;
    }
  }
}

// A stop asked for (by SIGTERM, SIGINT, SIGHUP or a closed standard output) ends the run as a
// closed window does: the recording gets its end and replays whole.
TEST(RunRecording, AStoppedRunKeepsAWholeRecording) {
  Scratch scratch;
  std::string path = scratch.Path("stopped.rec");
  RunRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Open(path.c_str(), error)) << error;
  MainLoopState loop;
  loop.recorder = &recorder;
  std::vector<uint64_t> recorded = PlayScripted(loop, 5000, true, 449);
  EXPECT_EQ(loop.updates, 450);
  RunRecording recording;
  ASSERT_TRUE(LoadRunRecording(path.c_str(), recording, error)) << error;
  EXPECT_TRUE(recording.hasTrailer);
  EXPECT_EQ(recording.passes.size(), 450u);
  EXPECT_EQ(recording.endDigest, recorded.back());
}

// The file appears when the run begins, not before: a run stopped at the full-screen question
// leaves nothing behind.
TEST(RunRecording, TheFileIsMadeWhenTheRunBegins) {
  Scratch scratch;
  std::string path = scratch.Path("late.rec");
  RunRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Open(path.c_str(), error)) << error;
  RecordingBackend platform;
  platform.recording = false;
  UseBackend(&platform);
  gGame = GameContext{};
  ASSERT_TRUE(StartUp(gGame));
  EXPECT_FALSE(std::filesystem::exists(path));
  MainLoopState loop;
  loop.recorder = &recorder;
  EXPECT_TRUE(BeginRun(gGame, loop));
  EXPECT_TRUE(std::filesystem::exists(path));
  ShutDown(gGame);
  UseBackend(nullptr);
}

// A recording that cannot be made or written ends as a failure, told on standard error.
TEST(RunRecording, ARecordingThatCannotBeWrittenFailsTheRun) {
  Scratch scratch;
  {
    std::string path = scratch.Path("gone/run.rec");
    std::filesystem::create_directory(scratch.folder / "gone");
    RunRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(path.c_str(), error)) << error;
    std::filesystem::remove(scratch.folder / "gone");
    MainLoopState loop;
    loop.recorder = &recorder;
    testing::internal::CaptureStderr();
    PlayScripted(loop, 10, true);
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(loop.outcome, RunOutcome::RecordingFailed);
    EXPECT_EQ(loop.updates, 0);
    EXPECT_NE(told.find(path), std::string::npos) << told;
  }
  {
    std::string path = scratch.Path("full.rec");
    RunRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(path.c_str(), error)) << error;
    MainLoopState loop;
    loop.recorder = &recorder;
    {
      // Room for the header and the first 300 passes with their digest, not for the next.
      FileSizeLimit fullDisk(1000);
      PlayScripted(loop, 1000, true);
    }
    EXPECT_EQ(loop.outcome, RunOutcome::RecordingFailed);
    RunRecording kept;
    ASSERT_TRUE(LoadRunRecording(path.c_str(), kept, error)) << error;
    EXPECT_TRUE(kept.CutShort());
    EXPECT_EQ(kept.digests.size(), 1u);
  }
}
