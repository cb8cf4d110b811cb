// Every fight and practice kept as it is played, on the replay shelf: what each kept run's
// summary says, that each replays to its own digests, the thirty-run limit, the index rebuilt
// from the runs, damaged and foreign files, a folder that cannot be written, and kills at any
// moment.
#include "replay/replay_keeper.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "audio/bgm.h"
#include "boss/boss.h"
#include "game/game_context.h"
#include "menus/menu.h"
#include "menus/options.h"
#include "menus/replay_list.h"
#include "platform/headless/recording_backend.h"
#include "player/player.h"
#include "practice/practice.h"
#include "replay/files/replay_shelf.h"
#include "replay/files/run_recording.h"
#include "replay/replay_viewer.h"
#include "replay/state_digest.h"
#include "tests/captured_output.h"
#include "tests/file_size_limit.h"
#include "tests/other_games.h"
#include "tests/temp_folder.h"

namespace {
constexpr char kBuild[] = "test-build";

int64_t gClockNow = 1700000000;
int64_t TestClock() { return gClockNow++; }

// A player at the keyboard: what it does in each pass, from the game as it is. False ends it.
using Script = std::function<bool(RecordingBackend&, const GameContext&, int pass)>;

void ReleaseAll(RecordingBackend& platform) {
  for (int key : {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyLeftShift, kKeyEscape, 0x18}) {
    platform.PressKey(key, false);
  }
}

// Plays `script` with a keeper on the shelf in `folder`, then ends as the program does.
// `commandLinePractice`: the spell given to --practice, 0 for none; `history`, the player's.
void PlayKept(const std::string& folder, const Script& script, int maxPasses = 60 * 60 * 10,
              FILE* messages = nullptr, PracticeOpening opening = PracticeOpening::Full,
              int commandLinePractice = 0, const SpellHistory& history = {}) {
  RecordingBackend platform;
  platform.recording = false;
  platform.clockFollowsPresents = true;
  UseBackend(&platform);
  gGame = GameContext{};
  gGame.profile.replays.messages = messages;
  gGame.profile.replays.SetFolder(folder.c_str());
  gGame.profile.replays.Open(messages);
  ASSERT_TRUE(StartUp(gGame));
  gGame.profile.settings.practiceOpening = opening;
  gGame.profile.history = history;
  ReplayKeeper keeper;
  keeper.clock = TestClock;
  keeper.messages = messages;
  keeper.Use(&gGame.profile.replays, kBuild, 0, 0);
  MainLoopState loop;
  loop.keeper = &keeper;
  loop.practiceSpell = commandLinePractice;
  ASSERT_TRUE(BeginRun(gGame, loop));
  for (int pass = 0; pass < maxPasses; ++pass) {
    ReleaseAll(platform);
    if (!script(platform, gGame, pass)) break;
    if (!RunMainLoopPass(gGame, loop)) break;
  }
  EndRun(gGame, loop);
  ShutDown(gGame);
  UseBackend(nullptr);
}

// Replays a kept run headless; the outcome says whether every digest matched.
RunOutcome Replay(const std::string& path, int* updates = nullptr) {
  RunRecording recording;
  std::string error;
  EXPECT_TRUE(LoadRunRecording(path.c_str(), recording, error)) << error;
  RecordingBackend platform;
  platform.recording = false;
  platform.clockFollowsPresents = true;
  UseBackend(&platform);
  gGame = GameContext{};
  EXPECT_TRUE(StartUp(gGame));
  MainLoopState loop;
  loop.replay = &recording;
  CapturedOutput said;
  FILE* saved = stderr;
  stderr = said.file;
  BeginRun(gGame, loop);
  while (RunMainLoopPass(gGame, loop)) {
  }
  EndRun(gGame, loop);
  stderr = saved;
  ShutDown(gGame);
  UseBackend(nullptr);
  if (updates != nullptr) *updates = loop.updates;
  return loop.outcome;
}

std::string PathOf(const ReplayShelf& shelf, int i) {
  char path[4096];
  shelf.PathOf(i, path, sizeof path);
  return path;
}

// Steers toward (x, y) with the arrows.
void SteerTo(RecordingBackend& platform, const Player& player, float x, float y) {
  platform.PressKey(kKeyLeft, player.x > x + 3);
  platform.PressKey(kKeyRight, player.x < x - 3);
  platform.PressKey(kKeyUp, player.y > y + 3);
  platform.PressKey(kKeyDown, player.y < y - 3);
}

// A press held for one pass in every two: a fresh press each time it is wanted.
void Press(RecordingBackend& platform, int key, int pass) { platform.PressKey(key, pass % 2 == 0); }

// From the title through the options screen into spell practice, a key every other pass; false
// once the game has left both.
bool WalkIntoPractice(RecordingBackend& platform, const GameContext& game, int pass) {
  if (game.scene == SceneTitle) {
    Press(platform, 0x18, pass);  // O
    return true;
  }
  if (game.scene != SceneOptions) return false;
  const OptionsScreen& options = *game.options;
  bool onPractice =
      options.page != OptionsScreen::Page::Main || options.cursor == OptionsScreen::LinePractice;
  Press(platform, onPractice ? kKeyLeftShift : kKeyDown, pass);
  return true;
}

// Four runs and the start of a fifth, one after another:
//   a full fight lost (three deaths, a continue, three deaths, the continue declined);
//   spell 1 practised from the options screen, captured from the top of the field, then the
//   result's way to the title;
//   a full fight given up from the pause menu;
//   a full fight started over from the pause menu, and the new one cut as the program ends.
class Session {
 public:
  bool operator()(RecordingBackend& platform, const GameContext& game, int pass) {
    bool entered = game.scene != lastScene_;
    lastScene_ = game.scene;
    if (entered && game.scene == SceneContinue) ++prompts_;
    if (entered) played_ = 0;
    switch (phase_) {
      case Phase::Lose:
        if (game.scene == SceneTitle && prompts_ == 2) {
          phase_ = Phase::ToPractice;
        } else if (game.scene == SceneTitle) {
          Press(platform, kKeyLeftShift, pass);
        } else if (game.scene == SceneContinue) {
          if (prompts_ == 2 && game.menu->cursor != 1) {
            Press(platform, kKeyDown, pass);
          } else {
            Press(platform, kKeyLeftShift, pass);
          }
        } else if (game.boss->active) {
          SteerTo(platform, *game.player, game.boss->x, game.boss->y);
        }
        return true;
      case Phase::ToPractice:
        if (!WalkIntoPractice(platform, game, pass)) phase_ = Phase::Capture;
        return true;
      case Phase::Capture:
        if (game.scene == SceneTitle) {
          phase_ = Phase::GiveUp;
          return true;
        }
        if (game.scene == ScenePracticeResult) {  // its third line goes to the title
          Press(platform, game.practice->cursor != 2 ? kKeyDown : kKeyLeftShift, pass);
          return true;
        }
        platform.PressKey(kKeyUp, true);
        platform.PressKey(kKeyLeft, pass % 200 < 50);
        platform.PressKey(kKeyRight, pass % 200 >= 100 && pass % 200 < 150);
        return true;
      case Phase::GiveUp:
      case Phase::StartOver:
        if (game.scene == SceneTitle && left_) {
          phase_ = Phase::StartOver;
          left_ = false;
        } else if (game.scene == SceneTitle) {
          Press(platform, kKeyLeftShift, pass);
        } else if (game.scene == ScenePlay) {
          if (left_) {  // the fight started over
            phase_ = Phase::Cut;
          } else if (++played_ > 120) {
            Press(platform, kKeyEscape, pass);
          } else {
            platform.PressKey(kKeyLeft, pass % 60 < 30);
          }
        } else if (game.scene == ScenePause) {
          int wanted = phase_ == Phase::GiveUp ? 2 : 1;
          if (game.menu->cursor != wanted) {
            Press(platform, kKeyDown, pass);
          } else {
            Press(platform, kKeyLeftShift, pass);
            left_ = pass % 2 == 0;
          }
        }
        return true;
      case Phase::Cut:
        return ++played_ < 50;
    }
    return false;
  }

 private:
  enum class Phase { Lose, ToPractice, Capture, GiveUp, StartOver, Cut };
  Phase phase_ = Phase::Lose;
  SceneId lastScene_ = SceneTitle;
  int prompts_ = 0;
  int played_ = 0;
  bool left_ = false;
};

class ReplayKeeperTest : public ::testing::Test {
 protected:
  TempWorkFolder work{false};
  std::string folder = (work.path / "replays").string();
};

TEST_F(ReplayKeeperTest, EachFightAndPracticeIsKeptWithItsSummaryAndReplaysToItsDigests) {
  gClockNow = 1700000000;
  PlayKept(folder, Session());
  ReplayShelf shelf;
  shelf.SetFolder(folder.c_str());
  shelf.Open(nullptr);
  ASSERT_EQ(shelf.count(), 5);
  struct Expected {
    int spell;
    RunEnd end;
    int captured, livesLost, continues;  // -1: whatever the scripted play did
  };
  // Newest first.
  const Expected expected[] = {
      {0, RunEnd::Cut, 0, 0, 0},       {0, RunEnd::GivenUp, 0, 0, 0},
      {0, RunEnd::GivenUp, 0, 0, 0},   {1, RunEnd::Cleared, 1, -1, 0},
      {0, RunEnd::GameOver, -1, 6, 1},
  };
  for (int i = 0; i < shelf.count(); ++i) {
    SCOPED_TRACE(i);
    const ShelfEntry& entry = shelf.entry(i);
    EXPECT_TRUE(entry.whole);
    EXPECT_FALSE(entry.damaged);
    EXPECT_FALSE(entry.kept);
    EXPECT_EQ(entry.practiceSpell, expected[i].spell);
    EXPECT_EQ(entry.tally.end, expected[i].end);
    if (expected[i].captured >= 0) {
      EXPECT_EQ(entry.tally.captured, expected[i].captured);
    }
    if (expected[i].livesLost >= 0) {
      EXPECT_EQ(entry.tally.livesLost, expected[i].livesLost);
    }
    EXPECT_EQ(entry.tally.continues, expected[i].continues);
    EXPECT_EQ(entry.buildHash, ReplayShelf::HashBuild(kBuild));
    int updates = 0;
    EXPECT_EQ(Replay(PathOf(shelf, i), &updates), RunOutcome::Ended);
    EXPECT_EQ(static_cast<uint32_t>(updates), entry.passes);
  }
  // Runs long enough to be checked along the way.
  EXPECT_GT(shelf.entry(4).passes, 1500u);
  EXPECT_GT(shelf.entry(3).passes, 600u);
  EXPECT_GT(shelf.entry(4).tally.grazes + shelf.entry(3).tally.grazes, 0);
}

// Short runs, each given up from the pause menu after `play` updates, `count` of them.
Script QuickRuns(int count, int play = 6) {
  auto left = std::make_shared<int>(count);
  auto played = std::make_shared<int>(0);
  return [left, played, play](RecordingBackend& platform, const GameContext& game, int pass) {
    if (game.scene == SceneTitle) {
      if (*left == 0) return false;
      *played = 0;
      Press(platform, kKeyLeftShift, pass);
    } else if (game.scene == ScenePlay) {
      if (++*played > play) Press(platform, kKeyEscape, pass);
    } else if (game.scene == ScenePause) {
      if (game.menu->cursor != 2) {
        Press(platform, kKeyDown, pass);
      } else if (pass % 2 == 0) {
        platform.PressKey(kKeyLeftShift, true);
        --*left;
      }
    }
    return true;
  };
}

std::vector<std::string> FilesIn(const std::string& folder, const char* end) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    std::string name = item.path().filename().string();
    if (name.size() >= std::strlen(end) && name.ends_with(end)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ReplayKeeperTest, TheLastThirtyAreKeptAndMarkedRunsAreSpared) {
  gClockNow = 1700000000;
  PlayKept(folder, QuickRuns(5));
  ReplayShelf shelf;
  shelf.SetFolder(folder.c_str());
  shelf.Open(nullptr);
  ASSERT_EQ(shelf.count(), 5);
  // The two oldest marked to keep.
  std::string oldest = shelf.entry(4).stem, second = shelf.entry(3).stem;
  ASSERT_TRUE(shelf.ToggleKept(4));
  ASSERT_TRUE(shelf.ToggleKept(3));
  // A third marked and unmarked again is an ordinary run.
  ASSERT_TRUE(shelf.ToggleKept(2));
  ASSERT_TRUE(shelf.ToggleKept(2));
  std::string third = shelf.entry(2).stem;

  PlayKept(folder, QuickRuns(30));
  shelf.Open(nullptr);
  ASSERT_EQ(shelf.count(), ReplayShelf::kLastRuns + 2);
  EXPECT_EQ(FilesIn(folder, ".krec").size(), static_cast<size_t>(ReplayShelf::kLastRuns + 2));
  EXPECT_EQ(FilesIn(folder, ".kept.krec"),
            (std::vector<std::string>{oldest + ".kept.krec", second + ".kept.krec"}));
  int unmarked = 0;
  for (int i = 0; i < shelf.count(); ++i) {
    if (!shelf.entry(i).kept) ++unmarked;
    EXPECT_NE(shelf.entry(i).stem, third);
    if (i > 0) {
      EXPECT_GT(shelf.entry(i - 1).startTime, shelf.entry(i).startTime);
    }
  }
  EXPECT_EQ(unmarked, ReplayShelf::kLastRuns);
  EXPECT_EQ(shelf.entry(shelf.count() - 1).stem, oldest);
  // Unmarked, the oldest goes with the next run.
  ASSERT_TRUE(shelf.ToggleKept(shelf.count() - 1));
  PlayKept(folder, QuickRuns(1));
  shelf.Open(nullptr);
  EXPECT_EQ(shelf.count(), ReplayShelf::kLastRuns + 1);
  EXPECT_EQ(shelf.entry(shelf.count() - 1).stem, second);
  // A run removed from the list is gone from the folder.
  std::string newest = shelf.entry(0).stem;
  ASSERT_TRUE(shelf.Remove(0));
  EXPECT_FALSE(std::filesystem::exists(folder + "/" + newest + ".krec"));
  shelf.Open(nullptr);
  EXPECT_EQ(shelf.count(), ReplayShelf::kLastRuns);
}

// A practice begun with the short opening is kept with it: the run replays to its digests in
// a game whose own setting is the full opening.
TEST_F(ReplayKeeperTest, APracticeKeepsTheOpeningItBeganWith) {
  gClockNow = 1700000000;
  int played = 0;
  PlayKept(
      folder,
      [&](RecordingBackend& platform, const GameContext& game, int pass) {
        if (!WalkIntoPractice(platform, game, pass)) {
          platform.PressKey(kKeyLeft, pass % 90 < 45);
          return ++played < 400;
        }
        return true;
      },
      3000, nullptr, PracticeOpening::Short);
  ReplayShelf shelf;
  shelf.SetFolder(folder.c_str());
  shelf.Open(nullptr);
  ASSERT_EQ(shelf.count(), 1);
  EXPECT_EQ(shelf.entry(0).practiceSpell, 1);
  RunRecording recording;
  std::string error;
  ASSERT_TRUE(LoadRunRecording(PathOf(shelf, 0).c_str(), recording, error)) << error;
  EXPECT_TRUE(recording.Kept());
  EXPECT_TRUE(recording.shortOpening);
  int updates = 0;
  EXPECT_EQ(Replay(PathOf(shelf, 0), &updates), RunOutcome::Ended);
  EXPECT_EQ(static_cast<uint32_t>(updates), shelf.entry(0).passes);
  EXPECT_GE(updates, 300);  // long enough for a stored digest to be checked
}

TEST_F(ReplayKeeperTest, TheIndexIsRebuiltFromTheRunsWhenMissingOrDamaged) {
  gClockNow = 1700000000;
  PlayKept(folder, QuickRuns(3));
  PlayKept(folder, Session(), 1200);  // a fight, cut short as the program ends
  ReplayShelf shelf;
  shelf.SetFolder(folder.c_str());
  shelf.Open(nullptr);
  ASSERT_EQ(shelf.count(), 4);
  EXPECT_EQ(shelf.runsRead, 0);  // all from the index
  ASSERT_TRUE(shelf.ToggleKept(1));
  for (const char* damage : {"", "kelvaro-replays 1\nnonsense\n", "something else\n"}) {
    SCOPED_TRACE(damage);
    work.Write("replays/index.txt", damage);
    if (damage[0] == '\0') std::filesystem::remove(folder + "/index.txt");
    ReplayShelf rebuilt;
    rebuilt.SetFolder(folder.c_str());
    rebuilt.Open(nullptr);
    EXPECT_EQ(rebuilt.runsRead, 4);
    ASSERT_EQ(rebuilt.count(), shelf.count());
    for (int i = 0; i < shelf.count(); ++i) {
      const ShelfEntry &a = shelf.entry(i), &b = rebuilt.entry(i);
      EXPECT_STREQ(a.stem, b.stem);
      EXPECT_EQ(a.kept, b.kept);
      EXPECT_EQ(a.startTime, b.startTime);
      EXPECT_EQ(a.passes, b.passes);
      EXPECT_EQ(a.tally.end, b.tally.end);
      EXPECT_EQ(a.tally.grazes, b.tally.grazes);
      EXPECT_EQ(a.tally.livesLost, b.tally.livesLost);
      EXPECT_EQ(a.size, b.size);
    }
  }
}

// Writes a kept run's header by hand: `build` names the build that made it.
std::string HeaderOf(const char* build, int64_t startTime) {
  RunStart start;
  start.seed = 7;
  start.startTime = startTime;
  std::snprintf(start.build, sizeof start.build, "%s", build);
  uint8_t bytes[kKeptHeaderMaxBytes];
  size_t length = ComposeKeptHeader(start, bytes);
  return std::string(reinterpret_cast<char*>(bytes), length);
}

TEST_F(ReplayKeeperTest, DamagedForeignAndStrangeFilesAreListedWithoutHarm) {
  gClockNow = 1700000000;
  PlayKept(folder, QuickRuns(1));
  std::string own = FilesIn(folder, ".krec").at(0);
  std::string whole = work.Read("replays/" + own);
  std::string header = HeaderOf(kBuild, 1600000000);
  RunStart ownStart;
  size_t ownHeader = 0;
  ASSERT_TRUE(ParseKeptHeader(reinterpret_cast<const uint8_t*>(whole.data()), whole.size(),
                              ownStart, ownHeader));
  work.Write("replays/1600000000-000.krec", "not a kept run at all");
  work.Write("replays/1600000001-000.krec", header + std::string(700, '\0'));  // cut short
  work.Write("replays/1600000002-000.krec",
             HeaderOf("another-build", 1600000002) + whole.substr(ownHeader));
  work.Write("replays/1600000003-000.krec", whole.substr(0, whole.size() - 3));
  work.Write("replays/notes.txt", "the player's own");
  work.Write("replays/1600000004-000.kept.krec", "");
  std::filesystem::create_directory(folder + "/1600000005-000.krec");
  std::filesystem::create_symlink(folder + "/" + own, folder + "/1600000006-000.krec");

  ReplayShelf shelf;
  shelf.SetFolder(folder.c_str());
  shelf.Open(nullptr);
  ASSERT_EQ(shelf.count(), 6);
  auto find = [&](const char* stem) -> const ShelfEntry& {
    for (int i = 0; i < shelf.count(); ++i) {
      if (std::strcmp(shelf.entry(i).stem, stem) == 0) return shelf.entry(i);
    }
    ADD_FAILURE() << stem << " is not listed";
    return shelf.entry(0);
  };
  EXPECT_TRUE(find("1600000000-000").damaged);
  const ShelfEntry& cut = find("1600000001-000");
  EXPECT_FALSE(cut.damaged);
  EXPECT_FALSE(cut.whole);
  EXPECT_EQ(cut.passes, 300u + 46u);
  EXPECT_EQ(cut.tally.end, RunEnd::Cut);
  const ShelfEntry& foreign = find("1600000002-000");
  EXPECT_FALSE(foreign.damaged);
  EXPECT_TRUE(foreign.whole);
  EXPECT_NE(foreign.buildHash, ReplayShelf::HashBuild(kBuild));
  EXPECT_FALSE(find("1600000003-000").whole);
  EXPECT_TRUE(find("1600000004-000").damaged);
  EXPECT_TRUE(find("1600000004-000").kept);
  EXPECT_TRUE(std::filesystem::exists(folder + "/notes.txt"));

  // Damaged files take their place among the thirty like any run, and go as any run.
  PlayKept(folder, QuickRuns(ReplayShelf::kLastRuns));
  shelf.Open(nullptr);
  EXPECT_EQ(shelf.count(), ReplayShelf::kLastRuns + 1);
  EXPECT_TRUE(std::filesystem::exists(folder + "/notes.txt"));
}

TEST_F(ReplayKeeperTest, AFolderThatCannotBeWrittenCostsTheReplayAndOneLine) {
  gClockNow = 1700000000;
  // A file where the folder should be.
  work.Write("blocked", "a file");
  CapturedOutput said;
  PlayKept((work.path / "blocked" / "replays").string(), QuickRuns(3), 60 * 60, said.file);
  std::string text = said.Text();
  EXPECT_NE(text.find("kelvaro: replays cannot be kept"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

TEST_F(ReplayKeeperTest, AFullDiskCostsTheReplayAndOneLineAndTheGamePlaysOn) {
  gClockNow = 1700000000;
  PlayKept(folder, QuickRuns(1));  // the folder and its index
  CapturedOutput said;
  {
    // Room for the header and less than a second of play.
    FileSizeLimit limit(200);
    PlayKept(folder, Session(), 900, said.file);
  }
  std::string text = said.Text();
  EXPECT_NE(text.find("this run's replay is not kept"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  ReplayShelf shelf;
  shelf.SetFolder(folder.c_str());
  shelf.Open(nullptr);
  EXPECT_EQ(shelf.count(), 1);
  EXPECT_EQ(FilesIn(folder, ".krec").size(), 1u);
}

// A data folder named with an escape sequence (from XDG_DATA_HOME): the line about the lost run
// shows it with '?' in place of the escape, which cannot act on the player's terminal.
TEST_F(ReplayKeeperTest, ALostRunIsNamedWithoutItsControlCharacters) {
  gClockNow = 1700000000;
  std::string odd = (work.path / "runs\x1b[2J").string();
  PlayKept(odd, QuickRuns(1));
  CapturedOutput said;
  {
    FileSizeLimit limit(200);
    PlayKept(odd, Session(), 900, said.file);
  }
  std::string text = said.Text();
  EXPECT_NE(text.find("this run's replay is not kept"), std::string::npos) << text;
  EXPECT_NE(text.find("runs?[2J"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
}

// A player's game killed at random moments of its runs and of the shelf's bookkeeping, many
// times over: every start after a kill lists every run whole but at most the one in progress,
// the index agrees with the folder, and no temporary file stays behind.
TEST_F(ReplayKeeperTest, AKillAtAnyMomentLeavesTheListUsable) {
  std::mt19937 random(2026);
  int cutRuns = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::fflush(nullptr);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      gClockNow = 1700000000 + 100000 * round;
      // Runs of a few updates (the bookkeeping is most of the time) and of a few seconds (the
      // play is), by turns; the parent's clock starts once the game has started.
      Script runs = QuickRuns(100000, round % 2 == 0 ? 6 : 400);
      bool told = false;
      PlayKept(
          folder,
          [&](RecordingBackend& platform, const GameContext& game, int pass) {
            if (!told) told = write(ready[1], "!", 1) == 1;
            return runs(platform, game, pass);
          },
          1 << 30);
      _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    usleep(static_cast<useconds_t>(random() % 300000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    ReplayShelf shelf;
    shelf.SetFolder(folder.c_str());
    shelf.Open(nullptr);
    ASSERT_TRUE(shelf.usable());
    EXPECT_LE(shelf.count(), ReplayShelf::kLastRuns);
    int cutNow = 0;
    for (int i = 0; i < shelf.count(); ++i) {
      const ShelfEntry& entry = shelf.entry(i);
      EXPECT_FALSE(entry.damaged) << entry.stem;
      if (!entry.whole) ++cutNow;
      RunRecording recording;
      std::string error;
      EXPECT_TRUE(LoadRunRecording(PathOf(shelf, i).c_str(), recording, error)) << error;
      EXPECT_EQ(recording.passes.size(), entry.passes) << entry.stem;
    }
    // At most the run in progress at each kill is cut; older cut runs go as any run.
    EXPECT_LE(cutNow, round + 1);
    cutRuns = std::max(cutRuns, cutNow);
    EXPECT_TRUE(FilesIn(folder, ".tmp").empty());
    EXPECT_EQ(FilesIn(folder, ".krec").size(), static_cast<size_t>(shelf.count()));
    // Once read again, the index is the folder's: a second start reads no run.
    ReplayShelf again;
    again.SetFolder(folder.c_str());
    again.Open(nullptr);
    EXPECT_EQ(again.runsRead, 0);
    EXPECT_EQ(again.count(), shelf.count());
  }
  // The kills came in play as well as between runs.
  EXPECT_GT(cutRuns, 0);
}

// Every text the last frame drew, joined.
std::string TextsDrawn(const RecordingBackend& platform) {
  std::string all;
  for (const DrawCall& call : platform.draws) {
    if (call.op == DrawOp::Text) all += call.text + "\n";
  }
  return all;
}

// Every way a run begins: from the title, the options list's practice, --practice N, a restart
// from the pause menu, a retry from the practice result. The run that way begins is kept, and it
// and whatever else was kept replay to their digests.
enum class Way { Title, OptionsList, CommandLine, PauseRestart, ResultRetry };

struct WayIn {
  const char* name;
  Way way;
  int spell;  // the practised spell, 0 for a full fight
  PracticeOpening opening = PracticeOpening::Full;
};

void PrintTo(const WayIn& way, std::ostream* out) { *out << way.name; }

// Begins a run the case's way, then plays it for a while, weaving; false once it has.
class BeginTheWay {
 public:
  static constexpr int kPlayed = 420;

  explicit BeginTheWay(const WayIn& way) : way_(way) {}
  bool operator()(RecordingBackend& platform, const GameContext& game, int pass) {
    // The restart and the retry begin the second run: the first leads to them.
    bool secondRun = way_.way == Way::PauseRestart || way_.way == Way::ResultRetry;
    bool ours = game.gamesStarted == (secondRun ? 2 : 1);
    if (game.gamesStarted != games_) played_ = 0;
    games_ = game.gamesStarted;
    switch (game.scene) {
      case SceneTitle:
        if (game.gamesStarted > 0) return false;
        Press(platform, way_.spell == 0 ? kKeyLeftShift : 0x18, pass);  // Shift or O
        return true;
      case SceneOptions: {
        const OptionsScreen& options = *game.options;
        int key = kKeyLeftShift;
        if (options.page == OptionsScreen::Page::Main) {
          if (options.cursor != OptionsScreen::LinePractice) key = kKeyDown;
        } else if (options.cursor != way_.spell - 1) {
          key = kKeyDown;
        }
        Press(platform, key, pass);
        return true;
      }
      case ScenePause:
        Press(platform, game.menu->cursor != 1 ? kKeyDown : kKeyLeftShift, pass);
        return true;
      case SceneContinue:  // play on
        Press(platform, game.menu->cursor != 0 ? kKeyUp : kKeyLeftShift, pass);
        return true;
      case ScenePracticeResult:
        Press(platform, game.practice->cursor != 0 ? kKeyUp : kKeyLeftShift, pass);
        return true;
      case ScenePlay:
        if (ours) {
          if (++played_ >= kPlayed) return false;
          platform.PressKey(kKeyLeft, pass % 90 < 45);
        } else if (way_.way == Way::PauseRestart) {
          if (++played_ > 120) Press(platform, kKeyEscape, pass);
        } else {
          // Up to the boss to end the spell quickly, weaving.
          platform.PressKey(kKeyUp, true);
          platform.PressKey(kKeyLeft, pass % 200 < 50);
          platform.PressKey(kKeyRight, pass % 200 >= 100 && pass % 200 < 150);
        }
        return true;
      default:
        return true;
    }
  }

 private:
  WayIn way_;
  int games_ = 0;
  int played_ = 0;
};

class WaysIntoARunTest : public ReplayKeeperTest, public ::testing::WithParamInterface<WayIn> {};

TEST_P(WaysIntoARunTest, TheRunBegunThatWayIsKeptAndReplaysToItsDigests) {
  const WayIn& way = GetParam();
  gClockNow = 1700000000;
  PlayKept(folder, BeginTheWay(way), 8000, nullptr, way.opening,
           way.way == Way::CommandLine || way.way == Way::PauseRestart ? way.spell : 0);
  ReplayShelf shelf;
  shelf.SetFolder(folder.c_str());
  shelf.Open(nullptr);
  bool secondRun = way.way == Way::PauseRestart || way.way == Way::ResultRetry;
  ASSERT_EQ(shelf.count(), secondRun ? 2 : 1);
  // Newest first: the run begun that way.
  const ShelfEntry& begun = shelf.entry(0);
  EXPECT_EQ(begun.practiceSpell, way.spell);
  EXPECT_GE(begun.passes, 400u);  // past the first stored digest
  for (int i = 0; i < shelf.count(); ++i) {
    SCOPED_TRACE(i);
    int updates = 0;
    EXPECT_EQ(Replay(PathOf(shelf, i), &updates), RunOutcome::Ended);
    EXPECT_EQ(static_cast<uint32_t>(updates), shelf.entry(i).passes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, WaysIntoARunTest,
    ::testing::Values(WayIn{"Title", Way::Title, 0},
                      WayIn{"OptionsListSpell1", Way::OptionsList, 1},
                      WayIn{"OptionsListSpell4", Way::OptionsList, 4},
                      WayIn{"CommandLineSpell1", Way::CommandLine, 1},
                      WayIn{"CommandLineSpell2", Way::CommandLine, 2},
                      WayIn{"CommandLineSpell3", Way::CommandLine, 3},
                      WayIn{"CommandLineSpell4", Way::CommandLine, 4},
                      WayIn{"CommandLineSpell5", Way::CommandLine, 5},
                      WayIn{"CommandLineSpell2Short", Way::CommandLine, 2, PracticeOpening::Short},
                      WayIn{"PauseRestartFight", Way::PauseRestart, 0},
                      WayIn{"PauseRestartCommandLinePractice", Way::PauseRestart, 3},
                      WayIn{"ResultRetry", Way::ResultRetry, 1},
                      WayIn{"ResultRetryShort", Way::ResultRetry, 2, PracticeOpening::Short}),
    [](const ::testing::TestParamInfo<WayIn>& way) { return std::string(way.param.name); });

// The viewer over a kept fight: a game on the headless platform, the run chosen from the list.
class ReplayViewerTest : public ReplayKeeperTest {
 protected:
  void SetUp() override {
    gClockNow = 1700000000;
    // A fight at the top of the field, its continue prompt left unanswered: one run, cut as
    // the program ends.
    PlayKept(
        folder,
        [](RecordingBackend& keys, const GameContext& game, int pass) {
          if (game.scene == SceneTitle) {
            Press(keys, kKeyLeftShift, pass);
          } else if (game.scene == ScenePlay) {
            keys.PressKey(kKeyUp, true);
            keys.PressKey(kKeyLeft, pass % 200 < 50);
            keys.PressKey(kKeyRight, pass % 200 >= 100 && pass % 200 < 150);
          }
          return true;
        },
        2400);
    platform.recording = false;
    UseBackend(&platform);
    gGame = GameContext{};
    gGame.profile.replays.SetFolder(folder.c_str());
    gGame.profile.replays.Open(nullptr);
    ASSERT_EQ(gGame.profile.replays.count(), 1);
    total = gGame.profile.replays.entry(0).passes;
    ASSERT_GT(total, 2000u);
    ASSERT_TRUE(StartUp(gGame));
    viewer.Reserve(60 * 60);
    loop.viewer = &viewer;
  }
  void TearDown() override {
    ShutDown(gGame);
    UseBackend(nullptr);
  }
  void Watch() {
    char path[4096];
    gGame.profile.replays.PathOf(0, path, sizeof path);
    ASSERT_TRUE(viewer.Watch(gGame, loop, path));
  }
  // One frame of the viewer as the window shows it: `count` updates, the last one drawn.
  void Frame(int count) {
    viewer.Advance(gGame, loop, count, true);
    gGame.Draw();
  }
  // The digest at each of `updates`, watched straight through at normal speed.
  std::vector<uint64_t> StraightDigests(const std::vector<size_t>& updates) {
    Watch();
    std::vector<uint64_t> digests;
    for (size_t at : updates) {
      while (loop.replayPass < at) Frame(1);
      digests.push_back(DigestGameState(gGame));
    }
    viewer.Leave(gGame, loop);
    return digests;
  }

  RecordingBackend platform;
  MainLoopState loop;
  ReplayViewer viewer;
  size_t total = 0;
};

TEST_F(ReplayViewerTest, FastForwardAndHalfSpeedReachTheDigestsOfAStraightWatch) {
  const std::vector<size_t> at = {600, 1200, 1800, total};
  std::vector<uint64_t> straight = StraightDigests(at);
  for (int speed : {4, 16}) {
    SCOPED_TRACE(speed);
    Watch();
    std::vector<uint64_t> fast;
    for (size_t update : at) {
      while (loop.replayPass < update) {
        Frame(std::min(speed, static_cast<int>(update - loop.replayPass)));
      }
      fast.push_back(DigestGameState(gGame));
    }
    EXPECT_EQ(fast, straight);
    EXPECT_EQ(viewer.differsAt(), -1);
    viewer.Leave(gGame, loop);
  }
  // Half speed: a frame with no update between two with one.
  Watch();
  std::vector<uint64_t> slow;
  for (size_t update : at) {
    while (loop.replayPass < update) {
      Frame(1);
      int fade = gGame.whiteFade;
      gGame.Draw();
      gGame.whiteFade = fade;
    }
    slow.push_back(DigestGameState(gGame));
  }
  EXPECT_EQ(slow, straight);
}

TEST_F(ReplayViewerTest, AJumpBackOrForwardReachesTheDigestOfAStraightWatch) {
  const std::vector<size_t> at = {5, 300, 1100, 1700, total};
  std::vector<uint64_t> straight = StraightDigests(at);
  Watch();
  Frame(1);
  struct Jump {
    size_t from, to;
  };
  // Forward from the start, back to the start, back from the end, forward past the end.
  const Jump jumps[] = {{1, 1100},   {1100, 5},    {5, 1700},     {1700, 1100},
                        {1100, 300}, {300, total}, {total, 1700}, {1700, total}};
  for (const Jump& jump : jumps) {
    SCOPED_TRACE(jump.to);
    ASSERT_EQ(loop.replayPass, jump.from);
    ASSERT_TRUE(viewer.JumpTo(gGame, loop, jump.to));
    gGame.Draw();
    EXPECT_EQ(loop.replayPass, jump.to);
    size_t k = std::find(at.begin(), at.end(), jump.to) - at.begin();
    EXPECT_EQ(DigestGameState(gGame), straight[k]);
  }
  EXPECT_TRUE(viewer.ended(loop));
  // Past the end is the end.
  ASSERT_TRUE(viewer.JumpTo(gGame, loop, 99999));
  EXPECT_EQ(loop.replayPass, total);
}

// Where the music is, as the game keeps it and as the platform was last told: the slot that
// plays, the updates it has played, and the place last set on the platform (-1 for none).
struct MusicPlace {
  int slot = -1, played = 0, positionMs = -1;
  bool operator==(const MusicPlace&) const = default;
};
void PrintTo(const MusicPlace& m, std::ostream* out) {
  *out << "slot " << m.slot << ", played " << m.played << ", set at " << m.positionMs << " ms";
}

TEST_F(ReplayViewerTest, AfterAJumpOrAChangeOfSpeedTheMusicIsWhereAStraightWatchHasIt) {
  auto place = [&](bool set) {
    MusicPlace m{gGame.bgm->playingSlot(), gGame.bgm->playedUpdates(), -1};
    if (set && m.slot >= 0) {
      const auto* sound = platform.Sound(gGame.bgm->musicSlots[m.slot]);
      EXPECT_TRUE(sound != nullptr && sound->playing);
      if (sound != nullptr) m.positionMs = sound->positionMs;
    }
    return m;
  };
  const size_t at[] = {300, 1100, 1700};
  std::vector<MusicPlace> straight;
  Watch();
  for (size_t update : at) {
    while (loop.replayPass < update) Frame(1);
    MusicPlace m = place(false);
    ASSERT_EQ(m.slot, MusicStage);
    m.positionMs = m.played * 1000 / 60;
    straight.push_back(m);
  }
  viewer.Leave(gGame, loop);

  Watch();
  for (size_t k : {2, 0, 1, 2}) {
    SCOPED_TRACE(at[k]);
    ASSERT_TRUE(viewer.JumpTo(gGame, loop, at[k]));
    EXPECT_EQ(place(true), straight[k]);
  }

  // Fast forward from the first place towards the second: the music, left where the jump put
  // it while the picture races, is moved to the picture's place on the first frame back at
  // normal speed.
  ASSERT_TRUE(viewer.JumpTo(gGame, loop, at[0]));
  platform.PressKey(kKeyLeftShift, true);
  while (loop.replayPass < at[1] - 16) ASSERT_TRUE(viewer.Frame(gGame, loop));
  EXPECT_EQ(place(true).positionMs, straight[0].positionMs);
  platform.PressKey(kKeyLeftShift, false);
  ASSERT_TRUE(viewer.Frame(gGame, loop));
  int behind = static_cast<int>(at[1] - loop.replayPass);
  ASSERT_GT(behind, 0);
  MusicPlace expected = straight[1];
  expected.played -= behind;
  expected.positionMs = expected.played * 1000 / 60;
  EXPECT_EQ(place(true), expected);
}

// Fast forward held to the end of the run: back at the list, the key still held is no new
// press, so the run is not watched again at once.
TEST_F(ReplayViewerTest, AKeyHeldThroughTheEndIsNoNewPressAtTheList) {
  gGame.replayList->Open(gGame, SceneTitle);
  Watch();
  platform.PressKey(kKeyLeftShift, true);
  for (int frame = 0; viewer.watching() && frame < 10000; ++frame) {
    ASSERT_TRUE(viewer.Frame(gGame, loop));
  }
  ASSERT_FALSE(viewer.watching());
  ASSERT_EQ(gGame.scene, SceneReplays);
  for (int update = 0; update < 5; ++update) {
    gGame.input->Poll();
    gGame.Update();
    EXPECT_EQ(gGame.replayList->watchRequest, -1) << "after " << update << " updates";
  }
  platform.PressKey(kKeyLeftShift, false);
  gGame.input->Poll();
  gGame.Update();
  platform.PressKey(kKeyLeftShift, true);
  gGame.input->Poll();
  gGame.Update();
  EXPECT_EQ(gGame.replayList->watchRequest, 0);
}

// The viewer's own lines (its keys, the run's end) and its menu sit on opaque backings: nothing
// of the run shows through them. The line keeps below the practice result's panel, and the
// menu's lines inside its box.
TEST_F(ReplayViewerTest, ItsLineAndMenuHideWhatIsUnderThemAndKeepOffTheResult) {
  constexpr int kViewerFontSize = 13;
  // The opaque filled box drawn before the text at `index` that covers it, if any.
  auto backed = [&](size_t index) {
    const DrawCall& text = platform.draws[index];
    int left = std::max(text.x, 0);
    int right =
        std::min(text.x + static_cast<int>(text.text.size()) * platform.textWidthPerByte, 640);
    for (size_t i = 0; i < index; ++i) {
      const DrawCall& box = platform.draws[i];
      if (box.op == DrawOp::FillBox && box.filled == 1 && box.blendMode == kBlendNone &&
          box.x <= left && box.y <= text.y && box.x2 >= right && box.y2 >= text.y + kViewerFontSize)
        return true;
    }
    return false;
  };
  auto find = [&](const std::string& start) -> size_t {
    for (size_t i = 0; i < platform.draws.size(); ++i) {
      const DrawCall& call = platform.draws[i];
      if (call.op == DrawOp::Text && call.text.rfind(start, 0) == 0) return i;
    }
    return platform.draws.size();
  };
  auto frame = [&] {
    platform.draws.clear();
    ASSERT_TRUE(viewer.Frame(gGame, loop));
  };
  // A key pressed for one frame, then let go for one.
  auto tap = [&](int key) {
    platform.PressKey(key, true);
    frame();
    platform.PressKey(key, false);
    frame();
  };
  platform.recording = true;
  gGame.replayList->Open(gGame, SceneTitle);
  Watch();
  // The keys at the start, then paused.
  frame();
  size_t keys = find("Shift hold: fast");
  ASSERT_LT(keys, platform.draws.size());
  EXPECT_TRUE(backed(keys));
  EXPECT_GE(platform.draws[keys].y, Practice::kPanelBottom);
  tap(kKeyUp);
  ASSERT_TRUE(viewer.paused);
  for (int i = 0; i < 300; ++i) frame();
  keys = find("Shift hold: fast");
  ASSERT_LT(keys, platform.draws.size());
  EXPECT_TRUE(backed(keys));
  // The menu: its box opaque, every line in it.
  tap(kKeyEscape);
  ASSERT_TRUE(viewer.menuOpen);
  for (const char* line : {"Watch on", "Watch from the start", "Back to the list"}) {
    size_t at = find(line);
    ASSERT_LT(at, platform.draws.size()) << line;
    EXPECT_TRUE(backed(at)) << line;
  }
  tap(kKeyEscape);
  tap(kKeyUp);
  ASSERT_FALSE(viewer.paused);
  // The end of the run, where a practice's result would stand.
  for (int i = 0; i < 10000 && !viewer.ended(loop); ++i) frame();
  ASSERT_TRUE(viewer.ended(loop));
  frame();
  size_t end = find("End of the replay");
  ASSERT_LT(end, platform.draws.size());
  EXPECT_TRUE(backed(end));
  EXPECT_GE(platform.draws[end].y, Practice::kPanelBottom);
}

TEST_F(ReplayViewerTest, WatchingLeavesTheHistoryAndTheListAsTheyWere) {
  gGame.profile.history.fight[0].tries = 7;
  gGame.replayList->Open(gGame, SceneTitle);
  Watch();
  while (!viewer.ended(loop)) Frame(16);
  // The watched fight counted, for now, on the history it began with (none).
  EXPECT_EQ(gGame.profile.history.fight[0].tries, 1);
  viewer.Leave(gGame, loop);
  EXPECT_EQ(gGame.profile.history.fight[0].tries, 7);
  EXPECT_EQ(gGame.scene, SceneReplays);
  EXPECT_EQ(loop.replay, nullptr);
  EXPECT_EQ(gGame.practice->resultFrames, 0);
}

// The speed shows while it is not 1x; the run's time, beside the bar, always.
TEST_F(ReplayViewerTest, TheSpeedShowsWhileNotNormalAndTheTimeBesideTheBar) {
  Watch();
  platform.recording = true;
  auto frameWith = [&](std::initializer_list<int> keys, int frames) {
    for (int key : keys) platform.PressKey(key, true);
    for (int k = 0; k < frames; ++k) {
      platform.ClearLog();
      EXPECT_TRUE(viewer.Frame(gGame, loop));
    }
    for (int key : keys) platform.PressKey(key, false);
    return TextsDrawn(platform);
  };
  std::string normal = frameWith({}, 300);
  EXPECT_EQ(normal.find("x\n"), std::string::npos) << normal;
  char time[64];
  int minutes = static_cast<int>(total / 3600), seconds = static_cast<int>(total / 60 % 60);
  std::snprintf(time, sizeof time, "0:05 / %d:%02d", minutes, seconds);
  EXPECT_NE(normal.find(time), std::string::npos) << normal;
  EXPECT_NE(frameWith({kKeyLeftShift}, 10).find("4x\n"), std::string::npos);
  EXPECT_NE(frameWith({kKeyLeftShift}, 130).find("16x\n"), std::string::npos);
  EXPECT_NE(frameWith({kKeyDown}, 3).find("1/2x\n"), std::string::npos);
  EXPECT_EQ(frameWith({}, 1).find("x\n"), std::string::npos);
}

// A practice watched to its result shows the practice history the run saw, not today's; the
// watch leaves today's as it was.
TEST_F(ReplayKeeperTest, AWatchedPracticeResultShowsTheHistoryOfItsTime) {
  gClockNow = 1700000000;
  SpellHistory then;
  then.practice[0] = {3, 2};
  PlayKept(folder, BeginTheWay({"ResultRetry", Way::ResultRetry, 1}), 8000, nullptr,
           PracticeOpening::Full, 0, then);
  RecordingBackend platform;
  platform.recording = false;
  UseBackend(&platform);
  gGame = GameContext{};
  gGame.profile.replays.SetFolder(folder.c_str());
  gGame.profile.replays.Open(nullptr);
  ASSERT_EQ(gGame.profile.replays.count(), 2);
  ASSERT_TRUE(StartUp(gGame));
  SpellHistory today;
  today.practice[0] = {7, 3};
  gGame.profile.history = today;
  ReplayViewer viewer;
  viewer.Reserve(60 * 60);
  MainLoopState loop;
  loop.viewer = &viewer;
  gGame.replayList->Open(gGame, SceneTitle);
  char path[4096];
  gGame.profile.replays.PathOf(1, path, sizeof path);  // the first try
  ASSERT_TRUE(viewer.Watch(gGame, loop, path));
  while (gGame.scene != ScenePracticeResult && viewer.Advance(gGame, loop, 1)) {
  }
  ASSERT_EQ(gGame.scene, ScenePracticeResult);
  const Practice::Result& result = gGame.practice->result;
  EXPECT_EQ(result.tries, 4);
  EXPECT_EQ(result.captures, result.captured ? 3 : 2);
  platform.recording = true;
  platform.ClearLog();
  gGame.Draw();
  char line[64];
  std::snprintf(line, sizeof line, "captured %d / tried 4", result.captures);
  EXPECT_NE(TextsDrawn(platform).find(line), std::string::npos) << TextsDrawn(platform);
  // Watched again from its start: the same.
  ASSERT_TRUE(viewer.JumpTo(gGame, loop, 0));
  while (gGame.scene != ScenePracticeResult && viewer.Advance(gGame, loop, 1)) {
  }
  EXPECT_EQ(gGame.practice->result.tries, 4);
  viewer.Leave(gGame, loop);
  EXPECT_EQ(gGame.profile.history.practice[0].tries, 7);
  EXPECT_EQ(gGame.profile.history.practice[0].captures, 3);
  ShutDown(gGame);
  UseBackend(nullptr);
}

// Given on the command line, the menu's way out closes the program: it says so.
TEST_F(ReplayViewerTest, TheMenuOffersTheWayOutThereIs) {
  gGame.replayList->Open(gGame, SceneTitle);
  Watch();
  platform.recording = true;
  platform.PressKey(kKeyEscape, true);
  ASSERT_TRUE(viewer.Frame(gGame, loop));
  platform.PressKey(kKeyEscape, false);
  platform.ClearLog();
  ASSERT_TRUE(viewer.Frame(gGame, loop));
  EXPECT_NE(TextsDrawn(platform).find("Back to the list"), std::string::npos);
  viewer.Leave(gGame, loop);

  RunRecording given;
  std::string error;
  char path[4096];
  gGame.profile.replays.PathOf(0, path, sizeof path);
  ASSERT_TRUE(LoadRunRecording(path, given, error)) << error;
  loop.replay = &given;
  StartKeptRun(gGame, given.start);
  viewer.WatchGiven(gGame, loop);
  platform.PressKey(kKeyEscape, true);
  ASSERT_TRUE(viewer.Frame(gGame, loop));
  platform.PressKey(kKeyEscape, false);
  platform.ClearLog();
  ASSERT_TRUE(viewer.Frame(gGame, loop));
  std::string drawn = TextsDrawn(platform);
  EXPECT_EQ(drawn.find("Back to the list"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("Close\n"), std::string::npos) << drawn;
  loop.replay = nullptr;
}

TEST_F(ReplayViewerTest, TheProgramEndingMidWatchKeepsNothingOfItAndTellsNoVerdict) {
  gGame.profile.history.fight[0].tries = 7;
  gGame.replayList->Open(gGame, SceneTitle);
  Watch();
  while (loop.replayPass < 1500) Frame(16);
  CapturedOutput said;
  FILE* saved = stderr;
  stderr = said.file;
  EndRun(gGame, loop);
  stderr = saved;
  EXPECT_EQ(said.Text(), "");
  EXPECT_EQ(loop.outcome, RunOutcome::Ended);
  EXPECT_EQ(loop.replay, nullptr);
  EXPECT_EQ(gGame.profile.history.fight[0].tries, 7);
}

TEST_F(ReplayViewerTest, ARunThatDoesNotReproduceStopsWhereItParts) {
  char path[4096];
  gGame.profile.replays.PathOf(0, path, sizeof path);
  // The stored digest after update 1200 spoiled.
  std::string bytes = work.Read("replays/" + std::filesystem::path(path).filename().string());
  RunStart start;
  size_t header = 0;
  ASSERT_TRUE(
      ParseKeptHeader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), start, header));
  // The fourth digest follows four groups of 300 passes and three digests.
  bytes[header + 2 * 1200 + 8 * 3 + 3] ^= 0x40;
  work.Write("replays/" + std::filesystem::path(path).filename().string(), bytes);
  Watch();
  while (viewer.Advance(gGame, loop, 4, true)) {
  }
  EXPECT_EQ(viewer.differsAt(), 1200);
  EXPECT_EQ(loop.replayPass, 1200u);
  EXPECT_FALSE(viewer.ended(loop));
  // Nothing moves on from there.
  EXPECT_FALSE(viewer.Advance(gGame, loop, 1));
  EXPECT_EQ(loop.replayPass, 1200u);
}
}  // namespace

// The clock set back: thirty runs dated later than the ones played now. The runs just played
// are the newest, whatever their dates, and those that go are the ones kept longest ago; the
// order is the files' own, so a lost index changes nothing.
TEST_F(ReplayKeeperTest, AClockSetBackNeverMakesTheRunJustPlayedTheOneToGo) {
  gClockNow = 1800000000;
  PlayKept(folder, QuickRuns(ReplayShelf::kLastRuns));
  ReplayShelf shelf;
  shelf.SetFolder(folder.c_str());
  shelf.Open(nullptr);
  ASSERT_EQ(shelf.count(), ReplayShelf::kLastRuns);
  std::string first = shelf.entry(ReplayShelf::kLastRuns - 1).stem;
  std::string second = shelf.entry(ReplayShelf::kLastRuns - 2).stem;

  gClockNow = 1700000000;
  PlayKept(folder, QuickRuns(2));
  for (bool indexLost : {false, true}) {
    SCOPED_TRACE(indexLost);
    if (indexLost) std::filesystem::remove(folder + "/index.txt");
    shelf.Open(nullptr);
    ASSERT_EQ(shelf.count(), ReplayShelf::kLastRuns);
    EXPECT_EQ(shelf.entry(0).startTime, 1700000001);
    EXPECT_EQ(shelf.entry(1).startTime, 1700000000);
    EXPECT_EQ(shelf.entry(2).startTime, 1800000000 + ReplayShelf::kLastRuns - 1);
    EXPECT_FALSE(std::filesystem::exists(folder + "/" + first + ".krec"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/" + second + ".krec"));
  }
}

// Marked runs never go. A folder holding as many as the list does (brought from elsewhere)
// keeps each new run all the same, unlisted, and says so once; in the game's own hands no more
// than kMaxMarked are marked, which leaves the list room for the last runs.
TEST_F(ReplayKeeperTest, MarkedRunsNeverGoAndAShelfFullOfThemKeepsTheNewRunsAllTheSame) {
  std::string header = HeaderOf(kBuild, 1600000000);
  char name[64];
  for (int i = 0; i < ReplayShelf::kCapacity; ++i) {
    std::snprintf(name, sizeof name, "replays/%010d-000.kept.krec", 1600000000 + i);
    work.Write(name, header);
  }
  CapturedOutput said;
  gClockNow = 1700000000;
  PlayKept(folder, QuickRuns(2), 60 * 60, said.file);
  EXPECT_EQ(FilesIn(folder, ".kept.krec").size(), static_cast<size_t>(ReplayShelf::kCapacity));
  EXPECT_EQ(FilesIn(folder, ".krec").size(), static_cast<size_t>(ReplayShelf::kCapacity + 2));
  std::string text = said.Text();
  EXPECT_NE(text.find("full of marked runs"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;

  // Down to kMaxMarked marked runs and the two new ones: a third mark is refused, saying why.
  for (int i = 0; i < ReplayShelf::kCapacity - ReplayShelf::kMaxMarked; ++i) {
    std::snprintf(name, sizeof name, "/%010d-000.kept.krec", 1600000000 + i);
    std::filesystem::remove(folder + name);
  }
  ReplayShelf shelf;
  shelf.SetFolder(folder.c_str());
  shelf.Open(nullptr);
  ASSERT_EQ(shelf.count(), ReplayShelf::kMaxMarked + 2);
  ASSERT_FALSE(shelf.entry(0).kept);
  EXPECT_FALSE(shelf.ToggleKept(0));
  EXPECT_EQ(shelf.problem, ShelfProblem::TooManyMarked);
  EXPECT_FALSE(shelf.entry(0).kept);
  ASSERT_TRUE(shelf.entry(2).kept);
  EXPECT_TRUE(shelf.ToggleKept(2));
  EXPECT_TRUE(shelf.ToggleKept(0));
  EXPECT_EQ(shelf.markedCount(), ReplayShelf::kMaxMarked);
}

// A FIFO where the index should be is not waited on (no writer ever comes): the runs are read
// from their files. The start runs in a process of its own, which a hang cannot take along.
TEST_F(ReplayKeeperTest, AFifoInTheIndexsPlaceHoldsNothingUp) {
  gClockNow = 1700000000;
  PlayKept(folder, QuickRuns(2));
  std::filesystem::remove(folder + "/index.txt");
  ASSERT_EQ(mkfifo((folder + "/index.txt").c_str(), 0600), 0);
  std::fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ReplayShelf shelf;
    shelf.messages = nullptr;
    shelf.SetFolder(folder.c_str());
    shelf.Open(nullptr);
    _exit(shelf.usable() && shelf.count() == 2 && shelf.runsRead == 2 ? 0 : 1);
  }
  int status = -1;
  for (int waited = 0; waited < 2000 && waitpid(child, &status, WNOHANG) == 0; ++waited) {
    usleep(10000);
  }
  if (status == -1) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the shelf's start still waits on the FIFO after 20 seconds";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Two games: one starting while the other is between writing its new index and the rename.
// Only a temporary whose game is gone is cleared.
TEST_F(ReplayKeeperTest, AStartingGameLeavesTheOtherGamesTemporaryIndexAlone) {
  gClockNow = 1700000000;
  PlayKept(folder, QuickRuns(1));
  std::unique_ptr<OtherGame> running = StartIdleGame();
  ASSERT_GT(running->pid(), 0);
  std::string live = "index.txt." + std::to_string(running->pid()) + ".tmp";
  std::string gone = "index.txt." + std::to_string(GoneGamePid()) + ".tmp";
  work.Write("replays/" + live, "kelvaro-replays 2\n");
  work.Write("replays/" + gone, "kelvaro-replays 2\n");
  ReplayShelf shelf;
  shelf.SetFolder(folder.c_str());
  shelf.Open(nullptr);
  EXPECT_TRUE(std::filesystem::exists(folder + "/" + live));
  EXPECT_FALSE(std::filesystem::exists(folder + "/" + gone));
}

// Another game's slow save holds the folder: a mark is made at once, and the list written once
// the other game is done, some passes later.
TEST_F(ReplayKeeperTest, AListChangedWhileAnotherGameSavesIsWrittenOnceItHasDone) {
  gClockNow = 1700000000;
  PlayKept(folder, QuickRuns(2));
  ReplayShelf shelf;
  shelf.SetFolder(folder.c_str());
  shelf.Open(nullptr);
  {
    std::unique_ptr<OtherGame> other = StartSlowSave(folder);
    ASSERT_GT(other->pid(), 0);
    ASSERT_TRUE(shelf.ToggleKept(1));
    EXPECT_TRUE(shelf.indexDue());
    for (int pass = 0; pass < 100; ++pass) shelf.SaveIndexIfDue();
    EXPECT_TRUE(shelf.indexDue());
  }
  for (int pass = 0; pass < 100 && shelf.indexDue(); ++pass) shelf.SaveIndexIfDue();
  EXPECT_FALSE(shelf.indexDue());
  ReplayShelf again;
  again.SetFolder(folder.c_str());
  again.Open(nullptr);
  EXPECT_EQ(again.runsRead, 0);
  EXPECT_TRUE(again.entry(1).kept);
}

// A keep or a delete that cannot be done says why: a file removed by hand leaves the list, and
// a folder that cannot be written changes nothing. Root writes anywhere: a child gives it up.
TEST_F(ReplayKeeperTest, AKeepOrDeleteThatCannotBeDoneSaysWhy) {
  gClockNow = 1700000000;
  PlayKept(folder, QuickRuns(3));
  ReplayShelf shelf;
  shelf.SetFolder(folder.c_str());
  shelf.Open(nullptr);
  ASSERT_EQ(shelf.count(), 3);
  std::filesystem::remove(PathOf(shelf, 1));
  EXPECT_FALSE(shelf.ToggleKept(1));
  EXPECT_EQ(shelf.problem, ShelfProblem::FileGone);
  EXPECT_EQ(shelf.count(), 2);

  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  std::fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && setuid(65534) != 0) _exit(64);
    ReplayShelf readOnly;
    readOnly.messages = nullptr;
    readOnly.SetFolder(folder.c_str());
    readOnly.Open(nullptr);
    int wrong = readOnly.count() == 2 ? 0 : 1;
    if (readOnly.ToggleKept(0) || readOnly.problem != ShelfProblem::FolderReadOnly) wrong |= 2;
    if (readOnly.Remove(0) || readOnly.problem != ShelfProblem::FolderReadOnly) wrong |= 4;
    if (readOnly.count() != 2) wrong |= 8;
    _exit(wrong);
  }
  int status = -1;
  waitpid(child, &status, 0);
  chmod(folder.c_str(), 0755);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
  EXPECT_EQ(FilesIn(folder, ".krec").size(), 2u);
}

// A run's summary claims no more than a run can hold: a file longer than a day of play (a 1 GB
// sparse file of nothing) is damaged, not a run of 147168 minutes.
TEST_F(ReplayKeeperTest, ASummaryClaimsNoMoreThanARunCanHold) {
  const std::string header = HeaderOf(kBuild, 1600000000);
  struct Case {
    uint64_t body;
    bool damaged;
    uint32_t passes;
  };
  const Case cases[] = {
      {BodyBytesFor(kKeptMaxPasses), false, kKeptMaxPasses},
      {BodyBytesFor(kKeptMaxPasses) + 2, true, 0},
      {uint64_t{1} << 30, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    std::filesystem::remove_all(folder);
    work.Write("replays/1600000000-000.krec", header);
    std::filesystem::resize_file(folder + "/1600000000-000.krec", header.size() + c.body);
    ReplayShelf shelf;
    shelf.SetFolder(folder.c_str());
    shelf.Open(nullptr);
    ASSERT_EQ(shelf.count(), 1);
    EXPECT_EQ(shelf.entry(0).damaged, c.damaged);
    EXPECT_EQ(shelf.entry(0).passes, c.passes);
  }
}

// The index knows a run by its name, size and last change: a file rewritten to the same size
// is read again.
TEST_F(ReplayKeeperTest, ARunRewrittenToTheSameSizeIsReadAgain) {
  gClockNow = 1700000000;
  PlayKept(folder, QuickRuns(1));
  ReplayShelf shelf;
  shelf.SetFolder(folder.c_str());
  shelf.Open(nullptr);
  ASSERT_EQ(shelf.count(), 1);
  ASSERT_EQ(shelf.entry(0).buildHash, ReplayShelf::HashBuild(kBuild));
  std::string path = PathOf(shelf, 0);
  std::string whole = work.Read("replays/" + path.substr(folder.size() + 1));
  auto before = std::filesystem::last_write_time(path);
  // Another build's run of the same length: its name as long as this build's.
  std::string rewritten = whole;
  size_t build = rewritten.find(kBuild);
  ASSERT_NE(build, std::string::npos);
  rewritten.replace(build, std::strlen(kBuild), "best-build");
  work.Write("replays/" + path.substr(folder.size() + 1), rewritten);
  std::filesystem::last_write_time(path, before - std::chrono::seconds(5));
  shelf.Open(nullptr);
  EXPECT_EQ(shelf.runsRead, 1);
  EXPECT_EQ(shelf.entry(0).buildHash, ReplayShelf::HashBuild("best-build"));
}

// A "replays" link to a folder that is not there is said as that, not as "Not a directory".
TEST_F(ReplayKeeperTest, ADanglingReplaysLinkIsSaidForWhatItIs) {
  std::filesystem::create_symlink(work.path / "gone", folder);
  CapturedOutput said;
  ReplayShelf shelf;
  shelf.messages = said.file;
  shelf.SetFolder(folder.c_str());
  shelf.Open(said.file);
  EXPECT_FALSE(shelf.usable());
  std::string text = said.Text();
  EXPECT_NE(text.find("symbolic link to nothing"), std::string::npos) << text;
  EXPECT_EQ(text.find(std::strerror(ENOTDIR)), std::string::npos) << text;
}
