// The player's files under attack: a link in the file's place, a file the game refused as not
// its own, two games saving at once, and a save stopped between any two of its steps. The
// player's file is never written through, never lost, and no game undoes another's changes.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "profile/profile.h"
#include "platform/system/save_file.h"
#include "profile/settings.h"
#include "profile/settings_file.h"
#include "profile/spell_history.h"
#include "tests/captured_output.h"
#include "tests/other_games.h"
#include "tests/scoped_variable.h"
#include "tests/temp_folder.h"

namespace {
namespace fs = std::filesystem;

int Lines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class PlayerFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { file.SetPath(folder.path.c_str(), "settings.ini"); }

  // One game's start: its settings as read from the file.
  struct Game {
    SaveFile file;
    Settings settings;
    Settings saved;
  };
  void Start(Game& game) { Start(game, folder.path); }
  static void Start(Game& game, const fs::path& in) {
    game.file.SetPath(in.c_str(), "settings.ini");
    game.file.messages = nullptr;
    LoadSettings(game.file, game.settings, nullptr);
    game.saved = game.settings;
  }

  TempWorkFolder folder{false};
  SaveFile file;
};
}  // namespace

TEST_F(PlayerFilesTest, ALinkIsReadButNeitherItNorWhatItPointsToIsReplaced) {
  const std::string document = "[sound]\nmusic = 10\n" + std::string(200000, ';') + "\n";
  folder.Write("documents/letter.txt", document);
  fs::create_symlink(folder.path / "documents" / "letter.txt", folder.path / "settings.ini");
  Settings settings;
  EXPECT_GT(LoadSettings(file, settings, nullptr), 0);  // its long line is reported
  Settings saved = settings;
  settings.musicVolume = 45;
  CapturedOutput said;
  file.messages = said.file;
  EXPECT_FALSE(SaveSettings(file, saved, settings));
  EXPECT_FALSE(SaveSettings(file, saved, settings));
  EXPECT_EQ(folder.Read("documents/letter.txt"), document);
  EXPECT_TRUE(fs::is_symlink(folder.path / "settings.ini"));
  EXPECT_EQ(Names(folder.path), (std::vector<std::string>{"documents", "settings.ini"}));
  // Said once, naming the file and why.
  std::string text = said.Text();
  EXPECT_EQ(Lines(text), 1) << text;
  EXPECT_NE(text.find((folder.path / "settings.ini").string() + " is a symbolic link"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("settings will not be kept"), std::string::npos) << text;
}

TEST_F(PlayerFilesTest, NothingButAPlainFileIsReplaced) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& at);
    const char* said;
  };
  const Case cases[] = {
      {"a link to nowhere",
       [](const fs::path& at) { fs::create_symlink(at.parent_path() / "gone", at); },
       "is a symbolic link"},
      {"a folder", [](const fs::path& at) { fs::create_directory(at); }, "is not a plain file"},
      {"a pipe", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
       "is not a plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempWorkFolder place(false);
    fs::path at = place.path / "settings.ini";
    c.make(at);
    SaveFile here;
    here.SetPath(place.path.c_str(), "settings.ini");
    CapturedOutput said;
    here.messages = said.file;
    Settings saved;
    Settings settings;
    settings.effectVolume = 5;
    EXPECT_FALSE(SaveSettings(here, saved, settings));
    EXPECT_NE(said.Text().find(c.said), std::string::npos) << said.Text();
    EXPECT_EQ(Names(place.path), std::vector<std::string>{"settings.ini"});
  }
}

TEST_F(PlayerFilesTest, AFileRefusedAsNotOursIsKeptExactlyAsItWas) {
  static const char kNotText[] =
      "\x7f"
      "ELF\0\0\x01\x02\n\0[sound]\n";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"far too large", "[sound]\nmusic = 10\n" + std::string(100000, 'x') + "\n"},
      {"not text", std::string(kNotText, sizeof kNotText - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempWorkFolder place(false);
    place.Write("settings.ini", c.text);
    SaveFile here;
    here.SetPath(place.path.c_str(), "settings.ini");
    here.messages = nullptr;
    Settings settings;
    EXPECT_GT(LoadSettings(here, settings, nullptr), 0);
    EXPECT_EQ(settings.musicVolume, kVolumeMax);
    Settings saved = settings;
    settings.effectVolume = 25;
    ASSERT_TRUE(SaveSettings(here, saved, settings));
    EXPECT_EQ(place.Read("settings.ini.damaged"), c.text);
    EXPECT_NE(place.Read("settings.ini").find("effects = 25"), std::string::npos);
  }
}

TEST_F(PlayerFilesTest, AKeptFileNeverReplacesAnEarlierOne) {
  folder.Write("settings.ini.damaged", "the first one kept");
  folder.Write("settings.ini.damaged.1", "the second one kept");
  const std::string refused(70000, 'z');
  folder.Write("settings.ini", refused);
  Settings settings;
  LoadSettings(file, settings, nullptr);
  CapturedOutput said;
  file.messages = said.file;
  Settings saved = settings;
  settings.vsync = false;
  ASSERT_TRUE(SaveSettings(file, saved, settings));
  EXPECT_EQ(folder.Read("settings.ini.damaged"), "the first one kept");
  EXPECT_EQ(folder.Read("settings.ini.damaged.1"), "the second one kept");
  EXPECT_EQ(folder.Read("settings.ini.damaged.2"), refused);
  EXPECT_NE(said.Text().find("is kept as " + (folder.path / "settings.ini.damaged.2").string()),
            std::string::npos)
      << said.Text();
}

TEST_F(PlayerFilesTest, AnUnreadableFileIsKeptAsideToo) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  folder.Write("settings.ini", "[sound]\nmusic = 10\n");
  ASSERT_EQ(chmod((folder.path / "settings.ini").c_str(), 0), 0);
  Settings settings;
  EXPECT_EQ(LoadSettings(file, settings, nullptr), 1);
  file.messages = nullptr;
  Settings saved = settings;
  settings.musicVolume = 30;
  ASSERT_TRUE(SaveSettings(file, saved, settings));
  ASSERT_EQ(chmod((folder.path / "settings.ini.damaged").c_str(), 0600), 0);
  EXPECT_EQ(folder.Read("settings.ini.damaged"), "[sound]\nmusic = 10\n");
}

TEST_F(PlayerFilesTest, TwoGamesAtOnceEachKeepOnlyWhatTheyChanged) {
  Game a, b;
  Start(b);  // B started first
  Start(a);
  a.settings.musicVolume = 95;
  ASSERT_TRUE(SaveSettings(a.file, a.saved, a.settings));
  b.settings.effectVolume = 95;
  b.settings.keys[ActionFocus][1] = 0x2c;  // Z as a second focus key
  b.settings.practiceOpening = PracticeOpening::Short;
  ASSERT_TRUE(SaveSettings(b.file, b.saved, b.settings));
  // A changes something else later: B's keys and volume stay.
  a.settings.vsync = false;
  ASSERT_TRUE(SaveSettings(a.file, a.saved, a.settings));

  Settings read;
  ASSERT_EQ(LoadSettings(file, read, nullptr), 0);
  EXPECT_EQ(read.musicVolume, 95);
  EXPECT_EQ(read.effectVolume, 95);
  EXPECT_FALSE(read.vsync);
  EXPECT_EQ(read.keys[ActionFocus][1], 0x2c);
  EXPECT_EQ(read.practiceOpening, PracticeOpening::Short);
  // A game that changes a setting back writes it back.
  b.settings.effectVolume = kVolumeMax;
  ASSERT_TRUE(SaveSettings(b.file, b.saved, b.settings));
  ASSERT_EQ(LoadSettings(file, read, nullptr), 0);
  EXPECT_EQ(read.effectVolume, kVolumeMax);
  EXPECT_EQ(read.musicVolume, 95);
}

TEST_F(PlayerFilesTest, TwoPracticesAtOnceAddTheirTries) {
  SaveFile first, second;
  for (SaveFile* f : {&first, &second}) {
    f->SetPath(folder.path.c_str(), "spell_history.ini");
    f->messages = nullptr;
  }
  folder.Write("spell_history.ini", "[spell2]\npractice_tries = 10\npractice_captures = 4\n");
  SpellHistory firstHistory, secondHistory;
  LoadSpellHistory(first, firstHistory, nullptr);
  LoadSpellHistory(second, secondHistory, nullptr);
  SpellHistory firstSaved = firstHistory, secondSaved = secondHistory;
  for (int i = 0; i < 3; ++i) firstHistory.CountTry(2, true);
  firstHistory.CountCapture(2, true);
  secondHistory.CountTry(2, true);
  secondHistory.CountTry(5, false);
  ASSERT_TRUE(SaveSpellHistory(first, firstSaved, firstHistory));
  ASSERT_TRUE(SaveSpellHistory(second, secondSaved, secondHistory));
  // The second to close saw the first's tries, and shows the whole count.
  EXPECT_EQ(secondHistory.practice[1].tries, 14);
  EXPECT_EQ(secondHistory.practice[1].captures, 5);
  // Saving again adds nothing twice.
  ASSERT_TRUE(SaveSpellHistory(first, firstSaved, firstHistory));
  SpellHistory read;
  ASSERT_EQ(LoadSpellHistory(first, read, nullptr), 0);
  EXPECT_EQ(read.practice[1].tries, 14);
  EXPECT_EQ(read.practice[1].captures, 5);
  EXPECT_EQ(read.fight[4].tries, 1);
}

// Two real processes: the second saves while the first holds the folder between reading the
// file and replacing it. Without the lock the second would read the file before the first's
// change and write it away. The second finds the folder busy and saves again later, as a game
// does some passes on.
TEST_F(PlayerFilesTest, TwoProcessesSavingAtOnceTakeTurns) {
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  // Forked before the first takes its lock, which the second must not share.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char byte = 0;
    if (read(go[0], &byte, 1) != 1) _exit(2);
    Game b;
    Start(b);
    b.settings.effectVolume = 30;
    for (int tries = 0; tries < 1000; ++tries) {
      if (SaveSettings(b.file, b.saved, b.settings)) _exit(0);
      if (!b.file.busy()) _exit(1);
      usleep(10000);
    }
    _exit(3);
  }
  Game a;
  Start(a);
  a.settings.musicVolume = 20;
  char text[4096];
  bool saved = a.file.Save(text, sizeof text, [&](char* out, size_t capacity) {
    Settings onDisk;
    LoadSettings(a.file, onDisk, nullptr);
    // The file is read; now the second saves, and has every chance to go ahead of this one.
    char byte = 'g';
    EXPECT_EQ(write(go[1], &byte, 1), 1);
    usleep(200000);
    ApplySettingsChanges(a.saved, a.settings, onDisk);
    return FormatSettings(onDisk, out, capacity);
  });
  EXPECT_TRUE(saved);
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(go[0]);
  close(go[1]);
  Settings read;
  ASSERT_EQ(LoadSettings(file, read, nullptr), 0);
  EXPECT_EQ(read.musicVolume, 20);
  EXPECT_EQ(read.effectVolume, 30);
}

namespace {
SaveStep gStopAt = SaveStep::Replaced;
bool StopAt(SaveStep step) { return step != gStopAt; }
}  // namespace

// A save stopped after any of its steps, as by a kill or a power cut: the file's name holds the
// old file or the new one, the refused old file is kept whenever the new one is in place, and
// the next start and save go on from there.
TEST_F(PlayerFilesTest, ASaveStoppedAtAnyStepLeavesTheOldFileOrTheNew) {
  const std::string damaged = "[sound]\nmusic = loud\n";
  const std::string good = "[sound]\nmusic = 40\n";
  for (const std::string& old : {damaged, good}) {
    for (SaveStep step : {SaveStep::TemporaryWritten, SaveStep::OldFileKept, SaveStep::Replaced}) {
      SCOPED_TRACE(old + " stopped after step " + std::to_string(static_cast<int>(step)));
      TempWorkFolder place(false);
      place.Write("settings.ini", old);
      Game stopped;
      Start(stopped, place.path);
      stopped.settings.effectVolume = 15;
      gStopAt = step;
      stopped.file.afterStep = StopAt;
      SaveSettings(stopped.file, stopped.saved, stopped.settings);

      std::string now = place.Read("settings.ini");
      bool isNew = now.find("effects = 15") != std::string::npos;
      EXPECT_TRUE(now == old || isNew) << now;
      if (isNew && old == damaged) {
        EXPECT_EQ(place.Read("settings.ini.damaged"), damaged);
      }

      // The next game starts from what is there and saves over it.
      Game next;
      Start(next, place.path);
      next.settings.musicVolume = 35;
      ASSERT_TRUE(SaveSettings(next.file, next.saved, next.settings));
      Settings read;
      EXPECT_EQ(LoadSettings(next.file, read, nullptr), 0);
      EXPECT_EQ(read.musicVolume, 35);
      if (old == damaged) {
        EXPECT_EQ(place.Read("settings.ini.damaged"), damaged);
      }
    }
  }
}

// A folder whose name holds an escape sequence (it came from XDG_CONFIG_HOME) is named in the
// messages with its control characters as '?', its other letters as they are.
TEST_F(PlayerFilesTest, MessagesNameAPathWithoutItsControlCharacters) {
  TempWorkFolder place(false);
  const std::string odd = "caf\xc3\xa9\x1b[2J";
  fs::create_directory(place.path / odd);
  place.Write(odd + "/settings.ini", "[sound]\nmusic = loud\n");
  fs::create_directory(place.path / odd / "settings.ini.tmp");  // nothing, just a neighbour
  SaveFile here;
  here.SetPath((place.path / odd).c_str(), "settings.ini");
  CapturedOutput said;
  here.messages = said.file;
  Settings settings;
  LoadSettings(here, settings, said.file);
  Settings saved = settings;
  settings.effectVolume = 5;
  SaveSettings(here, saved, settings);
  std::string text = said.Text();
  EXPECT_NE(text.find("caf\xc3\xa9?[2J/settings.ini"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
}

// Another game's slow save holds the folder: this game's saves in play find it busy and write
// nothing, without waiting (a game that waited would stand still for as long), and keep every
// change until the folder is free again.
TEST_F(PlayerFilesTest, ASaveNeverWaitsInPlayForAnotherGamesLockAndLosesNothing) {
  Profile profile;
  profile.settingsFile.SetPath(folder.path.c_str(), "settings.ini");
  profile.historyFile.SetPath(folder.path.c_str(), "spell_history.ini");
  CapturedOutput said;
  profile.settingsFile.messages = profile.historyFile.messages = said.file;
  {
    std::unique_ptr<OtherGame> other = StartSlowSave(folder.path.string());
    ASSERT_GT(other->pid(), 0);
    profile.settings.musicVolume = 20;
    profile.SettingsChanged();
    profile.SettingsSettled();
    profile.history.CountTry(3, true);
    profile.HistoryChanged();
    for (int pass = 0; pass < 100; ++pass) profile.SaveWhatIsDue(true);
    EXPECT_TRUE(profile.settingsFile.busy());
    EXPECT_TRUE(profile.historyFile.busy());
    EXPECT_EQ(Names(folder.path), std::vector<std::string>{});
  }
  for (int pass = 0; pass < 100; ++pass) profile.SaveWhatIsDue(true);
  Settings read;
  ASSERT_EQ(LoadSettings(file, read, nullptr), 0);
  EXPECT_EQ(read.musicVolume, 20);
  SpellHistory history;
  ASSERT_EQ(LoadSpellHistory(profile.historyFile, history, nullptr), 0);
  EXPECT_EQ(history.practice[2].tries, 1);
  EXPECT_EQ(said.Text(), "");
}

// As the program ends there is no later pass: the last save waits for the other game's.
TEST_F(PlayerFilesTest, TheLastSaveWaitsForTheOtherGameToFinishItsOwn) {
  Profile profile;
  profile.settingsFile.SetPath(folder.path.c_str(), "settings.ini");
  profile.settingsFile.messages = nullptr;
  std::unique_ptr<OtherGame> other = StartSlowSave(folder.path.string(), 300);
  profile.settings.effectVolume = 40;
  profile.SettingsChanged();
  profile.SaveAll();
  EXPECT_FALSE(profile.settingsFile.busy());
  Settings read;
  ASSERT_EQ(LoadSettings(file, read, nullptr), 0);
  EXPECT_EQ(read.effectVolume, 40);
}

// A game killed between writing its temporary file and the rename leaves NAME.PID.tmp: the
// next game clears it as it starts, before any save; one of a game still running, in the
// middle of its save, stays.
TEST_F(PlayerFilesTest, ATemporaryOfAKilledGameGoesAtTheNextStartOneOfARunningGameStays) {
  std::unique_ptr<OtherGame> running = StartIdleGame();
  ASSERT_GT(running->pid(), 0);
  const std::string gone = std::to_string(GoneGamePid()), live = std::to_string(running->pid());
  for (const char* name : {"settings.ini", "spell_history.ini"}) {
    folder.Write(std::string("kelvaro/") + name + "." + gone + ".tmp", "[sound]\n");
    folder.Write(std::string("kelvaro/") + name + "." + live + ".tmp", "[sound]\n");
  }
  folder.Write("kelvaro/settings.ini.notes.tmp", "the player's own");
  ScopedVariable config("XDG_CONFIG_HOME", folder.path.c_str());
  ScopedVariable data("XDG_DATA_HOME", folder.path.c_str());
  Profile profile;
  profile.Open(nullptr);
  ASSERT_TRUE(profile.settingsFile.located());
  EXPECT_EQ(Names(folder.path / "kelvaro"),
            (std::vector<std::string>{"settings.ini." + live + ".tmp", "settings.ini.notes.tmp",
                                      "spell_history.ini." + live + ".tmp"}));
}
