// The list of kept runs, headless: reached from the title and from the options screen, one
// line a run with its summary, choosing, marking, deleting (asked once), watching, going back;
// with the keyboard and with a pad alone; damaged and foreign runs.
#include "menus/replay_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "menus/options.h"
#include "replay/files/replay_shelf.h"
#include "tests/game_fixture.h"
#include "tests/temp_folder.h"

namespace {
constexpr int kKeyO = 0x18, kKeyR = 0x13;

// A whole kept run's file, as the keeper writes one, with the summary given.
std::string KeptRun(int64_t startTime, int spell, RunEnd end, int passes, int grazes,
                    const char* build = "list-test") {
  RunStart start;
  start.startTime = startTime;
  start.practiceSpell = spell;
  std::snprintf(start.build, sizeof start.build, "%s", build);
  std::vector<uint8_t> bytes(kKeptHeaderMaxBytes);
  bytes.resize(ComposeKeptHeader(start, bytes.data()));
  bytes.resize(bytes.size() + BodyBytesFor(static_cast<uint64_t>(passes)));
  RunTally tally;
  tally.end = end;
  tally.captured = 0b101;
  tally.livesLost = 3;
  tally.continues = 1;
  tally.grazes = grazes;
  uint8_t trailer[kKeptTrailerBytes];
  ComposeKeptTrailer(static_cast<uint32_t>(passes), 0, tally, trailer);
  bytes.insert(bytes.end(), trailer, trailer + sizeof trailer);
  return std::string(bytes.begin(), bytes.end());
}

class ReplayListTest : public GameFixture {
 protected:
  void BeforeStartUp() override {
    work.Write("replays/1700000000-000.krec", KeptRun(1700000000, 0, RunEnd::Cleared, 7260, 321));
    work.Write("replays/1700000100-000.krec", KeptRun(1700000100, 3, RunEnd::GivenUp, 900, 12));
    work.Write("replays/1700000200-000.krec",
               KeptRun(1700000200, 0, RunEnd::GameOver, 3000, 45, "another-build"));
    work.Write("replays/1700000300-000.krec", "damaged beyond reading");
    game.profile.replays.SetFolder(folder.c_str());
    game.profile.replays.Open(nullptr);
    game.profile.replays.SetHere("list-test", 0, 0);
  }
  void Press(std::initializer_list<int> keys) {
    for (int key : keys) platform.PressKey(key, true);
    Pass();
    for (int key : keys) platform.PressKey(key, false);
    Pass();
  }
  void PressPad(int bits) {
    platform.padBits[0] = bits;
    Pass();
    platform.padBits[0] = 0;
    Pass();
  }
  // Every text drawn in the last pass, joined.
  std::string Drawn() const {
    std::string all;
    for (const DrawCall& call : platform.draws) {
      if (call.op == DrawOp::Text) all += call.text + "\n";
    }
    return all;
  }
  ReplayList& list() { return *game.replayList; }
  const ReplayShelf& shelf() { return game.profile.replays; }

  TempWorkFolder work{false};
  std::string folder = (work.path / "replays").string();
};

TEST_F(ReplayListTest, OneLineARunNewestFirstWithItsSummary) {
  Press({kKeyR});
  ASSERT_EQ(game.scene, SceneReplays);
  ASSERT_EQ(shelf().count(), 4);
  std::string drawn = Drawn();
  // The damaged one is the newest; then the foreign game over, the practice, the cleared fight.
  size_t damaged = drawn.find("damaged"), over = drawn.find("game over"),
         practice = drawn.find("Spell 3 practice"), cleared = drawn.find("cleared");
  ASSERT_NE(damaged, std::string::npos) << drawn;
  ASSERT_NE(over, std::string::npos) << drawn;
  ASSERT_NE(practice, std::string::npos) << drawn;
  ASSERT_NE(cleared, std::string::npos) << drawn;
  EXPECT_LT(damaged, over);
  EXPECT_LT(over, practice);
  EXPECT_LT(practice, cleared);
  EXPECT_NE(drawn.find("given up"), std::string::npos);
  EXPECT_NE(drawn.find("Full fight"), std::string::npos);
  EXPECT_NE(drawn.find("2:01"), std::string::npos) << drawn;  // 7260 updates
  EXPECT_NE(drawn.find("captured 2\ngraze 321\nlost 3\ncont. 1\n"), std::string::npos) << drawn;
  // The damaged run is chosen first: it says so, and does not play.
  EXPECT_NE(drawn.find("damaged and cannot be watched"), std::string::npos);
  Press({kKeyLeftShift});
  EXPECT_EQ(list().watchRequest, -1);
  // The foreign one says so when chosen.
  Press({kKeyDown});
  EXPECT_NE(Drawn().find("another build"), std::string::npos) << Drawn();
  Press({kKeyDown});
  EXPECT_EQ(Drawn().find("another build"), std::string::npos);
  // In Japanese.
  game.profile.settings.language = Language::Japanese;
  Pass();
  EXPECT_NE(Drawn().find("\x83\x58\x83\x79\x83\x8b"
                         "3"),
            std::string::npos);  // スペル3
}

// Where each column's text begins on each line shown, by what it begins with.
std::vector<int> XsOf(const RecordingBackend& platform, const std::string& start) {
  std::vector<int> xs;
  for (const DrawCall& call : platform.draws) {
    if (call.op == DrawOp::Text && call.text.rfind(start, 0) == 0) xs.push_back(call.x);
  }
  return xs;
}

// Every column stands where it stands on the other lines, whatever the outcome's word, a mark
// to keep or four-digit grazes; and the longest line ends inside the panel, in both languages.
TEST_F(ReplayListTest, ColumnsStayInPlaceForTheirWidestValues) {
  platform.textWidthPercentOfSize = 50;  // about a Georgia letter's width
  work.Write("replays/1700000400-000.krec", KeptRun(1700000400, 5, RunEnd::GameOver, 9000, 9999));
  game.profile.replays.Open(nullptr);
  ASSERT_TRUE(game.profile.replays.ToggleKept(game.profile.replays.count() - 1));  // the oldest
  for (Language language : {Language::English, Language::Japanese}) {
    SCOPED_TRACE(static_cast<int>(language));
    game.profile.settings.language = language;
    if (game.scene != SceneReplays) Press({kKeyR});
    Pass();
    ASSERT_EQ(game.scene, SceneReplays);
    for (const char* column : {"captured", "graze", "lost", "cont."}) {
      if (language == Language::Japanese) break;
      std::vector<int> xs = XsOf(platform, column);
      ASSERT_EQ(xs.size(), 4u) << column;
      EXPECT_EQ(std::count(xs.begin(), xs.end(), xs[0]), 4) << column;
    }
    int rightmost = 0;
    for (const DrawCall& call : platform.draws) {
      if (call.op != DrawOp::Text || call.y < 52 || call.y > 52 + 15 * 22) continue;
      rightmost = std::max(
          rightmost, call.x + platform.MeasureText(call.text.c_str(),
                                                   static_cast<int>(call.text.size()), call.font));
    }
    EXPECT_LE(rightmost, 632 - 4);
  }
  // The lengths too: "2:30" after "game over" stands where "2:01" does after "cleared".
  game.profile.settings.language = Language::English;
  Pass();
  std::vector<int> lengths = XsOf(platform, "2:");
  ASSERT_EQ(lengths.size(), 2u);
  EXPECT_EQ(lengths[0], lengths[1]);
}

// More runs than a screen holds: the heading says which page shows, and left and right turn it.
TEST_F(ReplayListTest, MoreThanAScreenSaysWhichPage) {
  Press({kKeyR});
  EXPECT_EQ(Drawn().find("page "), std::string::npos);  // one page: nothing to say
  Press({kKeyEscape});
  for (int i = 0; i < ReplayList::kRows; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "replays/%d-000.krec", 1700001000 + i);
    work.Write(name, KeptRun(1700001000 + i, 0, RunEnd::Cleared, 600, 5));
  }
  game.profile.replays.Open(nullptr);
  Press({kKeyR});
  EXPECT_NE(Drawn().find("page 1/2\n"), std::string::npos) << Drawn();
  Press({kKeyRight});
  EXPECT_NE(Drawn().find("page 2/2\n"), std::string::npos) << Drawn();
  EXPECT_EQ(list().top, ReplayList::kRows);
  Press({kKeyUp});  // back onto the first page's last line
  EXPECT_NE(Drawn().find("page 1/2\n"), std::string::npos) << Drawn();
  EXPECT_EQ(list().top, 0);
}

TEST_F(ReplayListTest, KeysChooseMarkDeleteAskingOnceAndGoBack) {
  Press({kKeyR});
  Press({kKeyDown});
  Press({kKeyDown});
  EXPECT_EQ(list().cursor, 2);
  EXPECT_STREQ(shelf().entry(2).stem, "1700000100-000");
  Press({kKeyR});  // marked to keep
  EXPECT_TRUE(shelf().entry(2).kept);
  EXPECT_TRUE(std::filesystem::exists(folder + "/1700000100-000.kept.krec"));
  EXPECT_NE(Drawn().find("kept"), std::string::npos);
  Press({kKeyR});
  EXPECT_FALSE(shelf().entry(2).kept);
  EXPECT_TRUE(std::filesystem::exists(folder + "/1700000100-000.krec"));

  // Delete asks once: any other key keeps the run.
  Press({kKeyO});
  EXPECT_TRUE(list().askingDelete);
  EXPECT_NE(Drawn().find("Delete this replay?"), std::string::npos);
  Press({kKeyUp});
  EXPECT_FALSE(list().askingDelete);
  EXPECT_EQ(list().cursor, 2);  // the key that answered moved nothing
  EXPECT_EQ(shelf().count(), 4);
  Press({kKeyO});
  Press({kKeyO});
  EXPECT_EQ(shelf().count(), 3);
  EXPECT_FALSE(std::filesystem::exists(folder + "/1700000100-000.krec"));
  EXPECT_EQ(list().cursor, 2);

  Press({kKeyLeftShift});
  EXPECT_EQ(list().watchRequest, -1);  // the fixture's loop has no viewer: it says so instead
  EXPECT_EQ(list().noteText, TextReplayNotWhileRecorded);
  Press({kKeyEscape});
  EXPECT_EQ(game.scene, SceneTitle);
}

// A mark the shelf could not make says why on the foot line, until the cursor moves.
TEST_F(ReplayListTest, AKeepThatCannotBeDoneSaysWhyOnTheFootLine) {
  Press({kKeyR});
  Press({kKeyDown});
  std::string stem = shelf().entry(1).stem;
  std::filesystem::remove(folder + "/" + stem + ".krec");  // by hand, behind the game's back
  Press({kKeyR});
  EXPECT_EQ(list().noteText, TextReplayFileGone);
  EXPECT_NE(Drawn().find("no longer there"), std::string::npos) << Drawn();
  // Gone from the folder, gone from the list.
  EXPECT_EQ(shelf().count(), 3);
  for (int i = 0; i < shelf().count(); ++i) EXPECT_NE(shelf().entry(i).stem, stem);
  Press({kKeyDown});
  EXPECT_EQ(list().noteText, -1);
}

TEST_F(ReplayListTest, APadAloneReachesAndWorksTheList) {
  PressPad(16 << 3);  // Y: the list
  ASSERT_EQ(game.scene, SceneReplays);
  PressPad(1);  // down
  EXPECT_EQ(list().cursor, 1);
  PressPad(16 << 3);  // Y: keep
  EXPECT_TRUE(shelf().entry(1).kept);
  PressPad(16 << 9);  // Back: delete?
  EXPECT_TRUE(list().askingDelete);
  PressPad(16 << 9);
  EXPECT_EQ(shelf().count(), 3);
  PressPad(16 << 8);  // Start: back
  EXPECT_EQ(game.scene, SceneTitle);
}

TEST_F(ReplayListTest, TheOptionsScreenOpensItAndItGoesBackThere) {
  Press({kKeyO});
  ASSERT_EQ(game.scene, SceneOptions);
  game.options->cursor = OptionsScreen::LineReplays;
  Press({kKeyLeftShift});
  ASSERT_EQ(game.scene, SceneReplays);
  Press({kKeyEscape});
  EXPECT_EQ(game.scene, SceneOptions);
  EXPECT_EQ(game.options->cursor, OptionsScreen::LineReplays);
}

TEST_F(ReplayListTest, AnEmptyShelfSaysSoAndNothingBreaks) {
  for (int i = shelf().count() - 1; i >= 0; --i) ASSERT_TRUE(game.profile.replays.Remove(i));
  Press({kKeyR});
  EXPECT_NE(Drawn().find("No replays yet"), std::string::npos);
  for (int key : {kKeyDown, kKeyUp, kKeyLeftShift, kKeyR, kKeyO, kKeyLeft}) Press({key});
  EXPECT_EQ(game.scene, SceneReplays);
  Press({kKeyEscape});
  EXPECT_EQ(game.scene, SceneTitle);
}

// Down held at the title while the list opens steps nothing there until it is let go.
TEST_F(ReplayListTest, ADirectionHeldAsTheListOpensMovesNothingUntilReleased) {
  platform.PressKey(kKeyDown, true);
  Passes(10);
  Press({kKeyR});
  ASSERT_EQ(game.scene, SceneReplays);
  Passes(60);
  EXPECT_EQ(list().cursor, 0);
  platform.PressKey(kKeyDown, false);
  Pass();
  Press({kKeyDown});
  EXPECT_EQ(list().cursor, 1);
}

// The list stands on an opaque panel: none of the title's lettering shows through its lines,
// empty or full.
TEST_F(ReplayListTest, ItsPanelHidesTheTitleUnderEveryLine) {
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty" : "full");
    if (empty) {
      for (int i = shelf().count() - 1; i >= 0; --i) ASSERT_TRUE(game.profile.replays.Remove(i));
    }
    Press({kKeyR});
    ASSERT_EQ(game.scene, SceneReplays);
    Pass();
    auto panel = std::find_if(platform.draws.begin(), platform.draws.end(), [](const DrawCall& c) {
      return c.op == DrawOp::FillBox && c.filled == 1 && c.x2 - c.x >= 600 && c.y2 - c.y >= 400;
    });
    ASSERT_NE(panel, platform.draws.end());
    EXPECT_EQ(panel->blendMode, kBlendNone);
    int texts = 0;
    for (const DrawCall& call : platform.draws) {
      if (call.op != DrawOp::Text) continue;
      ++texts;
      EXPECT_GE(call.y, panel->y) << call.text;
      EXPECT_LT(call.y, panel->y2) << call.text;
    }
    EXPECT_GE(texts, 2);
    Press({kKeyEscape});
  }
}
}  // namespace
