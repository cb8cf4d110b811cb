// The settings file: what each line gives, what a damaged line does (its entry keeps its
// default, one report naming the file and the line), and how the file is written and found.
#include "profile/settings.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/system/save_file.h"
#include "profile/apply_settings.h"
#include "profile/key_names.h"
#include "profile/profile.h"
#include "platform/system/save_file.h"
#include "profile/settings_file.h"
#include "tests/captured_output.h"
#include "tests/scoped_variable.h"
#include "tests/temp_folder.h"

namespace {
// Counts newline characters, so a last line without one is not counted. Comparing the result with
// a number of problems therefore also checks that each report ends its line.
int Lines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

// Leaves out negative slots, which hold no key, and keeps the rest in slot order, so a comparison
// also checks the order in which the keys were bound.
std::vector<int> Keys(const Settings& s, int action) {
  std::vector<int> keys;
  for (int key : s.keys[action]) {
    if (key >= 0) keys.push_back(key);
  }
  return keys;
}

constexpr int kKeyW = 0x11, kKeyZ = 0x2c, kKeyI = 0x17, kKeyK = 0x25;

// Each test gets a fresh fixture, but the loads inside one test share the folder and the file
// object. State that a load leaves in the file object, such as keepDamaged, is therefore carried
// into the next load or save of the same test.
class SettingsFileTest : public ::testing::Test {
 protected:
  // Writes `text` as the settings file and reads it back; `report` gets what was said.
  int Load(const std::string& text, Settings& settings, std::string& report) {
    folder.Write("settings.ini", text);
    file.SetPath(folder.path.c_str(), "settings.ini");
    CapturedOutput out;
    // The return value counts the problems, while their wording goes to the captured output. The
    // text is fetched only after the load has finished.
    int problems = LoadSettings(file, settings, out.file);
    report = out.Text();
    return problems;
  }

  TempWorkFolder folder{false};
  // Lives in the fixture and not in Load, because keepDamaged must still be there after Load
  // returns: tests look at it, and a later save acts on it.
  SaveFile file;
};
}  // namespace

// Runs a table of file texts through Load. Each case is checked in the same ways: the returned
// count, the number of report lines, the fragments, the damage flag, the resulting settings and
// the file's unchanged bytes.
TEST_F(SettingsFileTest, EachLineGivesItsSettingOrKeepsTheDefaultWithOneReport) {
  struct Case {
    const char* what;
    std::string text;
    // Stands for two things that must agree: what LoadSettings returns and how many lines it
    // reports.
    int problems;
    std::vector<std::string> reported;  // fragments, each on its own report line
    // May be left empty when the case is only about its reports.
    std::function<void(const Settings&)> check;
  };
  const Settings defaults;
  const std::vector<Case> cases = {
      {"every entry, none at its default",
       "[display]\nmode = window\nscale = 3\npicture = smooth\nvsync = off\npresent = software\n"
       "[sound]\nmusic = 40\neffects = 0\n[game]\nlanguage = japanese\n"
       "[practice]\nopening = short\n"
       "[keys]\nup = W, Up\nfocus = LeftShift, z\nscreenshot = none\n"
       "[pad]\nfocus = Button1\npause = Button10\noptions = none\n",
       0,
       {},
       [](const Settings& s) {
         EXPECT_EQ(s.display, DisplayMode::Window);
         EXPECT_EQ(s.windowScale, 3);
         EXPECT_EQ(s.picture, Picture::Smooth);
         EXPECT_FALSE(s.vsync);
         EXPECT_EQ(s.present, PresentPath::Software);
         EXPECT_EQ(s.musicVolume, 40);
         EXPECT_EQ(s.effectVolume, 0);
         EXPECT_EQ(s.language, Language::Japanese);
         EXPECT_EQ(s.practiceOpening, PracticeOpening::Short);
         // The keys keep the order of the line, W before Up. The next check reads a lower-case "z"
         // as the same key as "Z".
         EXPECT_EQ(Keys(s, ActionUp), (std::vector<int>{kKeyW, kKeyUp}));
         EXPECT_EQ(Keys(s, ActionFocus), (std::vector<int>{kKeyLeftShift, kKeyZ}));
         EXPECT_TRUE(Keys(s, ActionScreenshot).empty());
         // Button numbers start at 1 and their bits at 16, so ButtonN is 16 << (N - 1): Button1 is
         // 16 and Button10 is 16 << 9 = 8192. Lower bits are taken by other inputs; up, for
         // example, has 8 by default.
         EXPECT_EQ(s.padBits[ActionFocus], 16 << 0);
         EXPECT_EQ(s.padBits[ActionPause], 16 << 9);
         // A pad entry for options may be "none", although the same action must keep at least one
         // key on the keyboard.
         EXPECT_EQ(s.padBits[ActionOptions], 0);
       }},
      {"the game's menus in English too",
       "[game]\nlanguage = english-everywhere\n",
       0,
       {},
       [](const Settings& s) { EXPECT_EQ(s.language, Language::EnglishEverywhere); }},
      {"volumes out of range",
       "[sound]\nmusic = 150\neffects = -5\n",
       2,
       {"settings.ini:2: music \"150\"", "settings.ini:3: effects \"-5\""},
       [&](const Settings& s) {
         // Out-of-range volumes are not clamped. The effects line shows it: -5 gives the default
         // 100, where clamping would give 0. For music alone the two could not be told apart, as
         // 150 would also clamp to 100.
         EXPECT_EQ(s.musicVolume, 100);
         EXPECT_EQ(s.effectVolume, 100);
       }},
      {"values that are not among the choices",
       "[display]\nmode = huge\nscale = 9\npicture = blurry\nvsync = maybe\npresent = vulkan\n"
       "[game]\nlanguage = klingon\n[practice]\nopening = brief\n",
       7,
       {"settings.ini:2: mode \"huge\" is not ask, window or fullscreen; using ask",
        "settings.ini:3: scale \"9\"", "settings.ini:4: picture", "settings.ini:5: vsync",
        "settings.ini:6: present \"vulkan\" is not auto, gpu or software; using auto",
        "settings.ini:8: language",
        "settings.ini:10: opening \"brief\" is not full or short; using full"},
       [&](const Settings& s) {
         EXPECT_EQ(s.display, DisplayMode::Ask);
         EXPECT_EQ(s.windowScale, 0);
         EXPECT_EQ(s.picture, Picture::Auto);
         EXPECT_TRUE(s.vsync);
         EXPECT_EQ(s.present, PresentPath::Auto);
         EXPECT_EQ(s.language, Language::English);
         EXPECT_EQ(s.practiceOpening, PracticeOpening::Full);
       }},
      {"unknown settings and sections",
       "[display]\nsize = 3\n[colours]\nred = 1\n",
       2,
       {"settings.ini:2: unknown setting \"size\" in [display]",
        "settings.ini:4: unknown setting \"red\" in [colours]"},
       nullptr},
      {"a broken heading, and a line that is no setting",
       "[display\nmode = window\njust words\n[sound]\nmusic = 50\n",
       3,
       {"settings.ini:1: section heading without ']'", "settings.ini:2: \"mode\" is under",
        "settings.ini:3: not a setting"},
       [&](const Settings& s) {
         // The mode line is well formed but stands under the broken heading, so it is reported and
         // dropped, and display stays Ask instead of becoming Window. The next good heading ends
         // this, and music = 50 is taken.
         EXPECT_EQ(s.display, DisplayMode::Ask);
         EXPECT_EQ(s.musicVolume, 50);
       }},
      {"keys the game does not know, or cannot give",
       "[keys]\nfocus = Shift\npause = F11\nup = none\nscreenshot = none\noptions = none\n",
       4,
       {"settings.ini:2: focus has an unknown key \"Shift\"; it keeps its default key LeftShift",
        "settings.ini:3: pause cannot have F11", "settings.ini:4: up needs at least one key",
        "settings.ini:6: options needs at least one key; it keeps its default key O"},
       [&](const Settings& s) {
         EXPECT_EQ(Keys(s, ActionFocus), std::vector<int>{kKeyLeftShift});
         EXPECT_EQ(Keys(s, ActionPause), std::vector<int>{kKeyEscape});
         EXPECT_EQ(Keys(s, ActionUp), std::vector<int>{kKeyUp});
         // Five lines give only four problems, because screenshot may have no key at all while up
         // and options may not.
         EXPECT_TRUE(Keys(s, ActionScreenshot).empty());
       }},
      {"one key for two actions: the later line gives way",
       "[keys]\nfocus = Z\npause = Z, Escape\n",
       1,
       {"settings.ini:3: Z is also bound to focus (line 2); pause keeps its default key Escape"},
       [&](const Settings& s) {
         // The first line to name a key gets it. The later line is refused and its action returns
         // to the default, here Escape, even though only Z was in conflict.
         EXPECT_EQ(Keys(s, ActionFocus), std::vector<int>{kKeyZ});
         EXPECT_EQ(Keys(s, ActionPause), std::vector<int>{kKeyEscape});
       }},
      {"a key that another action has by default",
       "[keys]\nfocus = Escape\n",
       1,
       {"settings.ini:2: Escape is the default key of pause; focus keeps its default key "
        "LeftShift"},
       [&](const Settings& s) {
         // No line here rebinds pause, so pause still owns Escape and focus cannot take it.
         // Accepting the line would leave one key with two actions.
         EXPECT_EQ(Keys(s, ActionFocus), std::vector<int>{kKeyLeftShift});
         EXPECT_EQ(Keys(s, ActionPause), std::vector<int>{kKeyEscape});
       }},
      {"a pad button that another action has",
       "[pad]\npause = Button2\nup = Stick\n",
       2,
       {"settings.ini:2: pad Button2 is the default of focus; pause keeps its default",
        "settings.ini:3: unknown pad input \"Stick\" for up"},
       [&](const Settings& s) {
         // Compared with a default Settings because the refused line must leave the bits exactly
         // as they were. Button2 belongs to focus, which has no line of its own here.
         EXPECT_EQ(s.padBits[ActionPause], defaults.padBits[ActionPause]);
         EXPECT_EQ(s.padBits[ActionUp], 8);
       }},
      {"an entry given twice: the later one counts",
       "[sound]\nmusic = 10\nmusic = 20\n",
       1,
       {"settings.ini:3: \"music\" given again (first on line 2)"},
       [&](const Settings& s) { EXPECT_EQ(s.musicVolume, 20); }},
      {"more keys than an action holds",
       "[keys]\nup = Up, W, I, K, Keypad8\n",
       1,
       {"settings.ini:2: more than 4 keys for up; the first 4 are used"},
       [&](const Settings& s) {
         // The entry is still used although it counts as a problem: the first four keys are kept
         // in written order and the fifth, Keypad8, is dropped.
         EXPECT_EQ(Keys(s, ActionUp), (std::vector<int>{kKeyUp, kKeyW, kKeyI, kKeyK}));
       }},
      {"comments, blank lines, an indented line, CRLF and a byte-order mark",
       "\xEF\xBB\xBF; mine\r\n\r\n[sound]\r\nmusic = 30 ; quieter\r\n   effects = 20\r\n",
       0,
       {},
       [&](const Settings& s) {
         EXPECT_EQ(s.musicVolume, 30);
         EXPECT_EQ(s.effectVolume, 20);
       }},
      {"a line too long to be a setting",
       "[sound]\nmusic = 10" + std::string(300, ' ') + "\neffects = 20\n",
       1,
       {"settings.ini:2: line too long"},
       [&](const Settings& s) {
         // The whole line is dropped, even though a valid 10 stands before the 300 spaces. Its
         // tail must not be taken for another line either: there is one problem only, and effects
         // on the following line is still read.
         EXPECT_EQ(s.musicVolume, 100);
         EXPECT_EQ(s.effectVolume, 20);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings settings;
    std::string report;
    EXPECT_EQ(Load(c.text, settings, report), c.problems) << report;
    EXPECT_EQ(Lines(report), c.problems) << report;
    for (const std::string& fragment : c.reported) {
      EXPECT_NE(report.find(fragment), std::string::npos) << fragment << "\nin:\n" << report;
    }
    if (!report.empty()) {
      // rfind with position 0 can only match at the very start, so this tests that the report
      // begins with the program's name and the file's path, without searching the rest.
      EXPECT_EQ(report.rfind(std::string("kelvaro: ") + file.path(), 0), 0u) << report;
    }
    // The cases mix damaged and clean files on one file object, so this also catches a flag left
    // over from the case before.
    EXPECT_EQ(file.keepDamaged, c.problems > 0);
    // A case given nullptr has an empty function, and calling that would throw.
    if (c.check) c.check(settings);
    // Reading never changes the player's file.
    EXPECT_EQ(folder.Read("settings.ini"), c.text);
  }
}

// The limit applies to what is printed, not to what is counted: 100 bad lines return 100, but the
// report has 20 lines plus one that counts the other 80, which makes 21.
TEST_F(SettingsFileTest, AFileOfGarbageIsReportedInTwentyLinesAndACount) {
  std::string garbage;
  // Every line carries an escape sequence that would change the colour of a terminal if it were
  // printed as it is.
  for (int i = 0; i < 100; ++i) garbage += "\x01\x1b[31mgarbage\x7f\n";
  Settings settings;
  std::string report;
  EXPECT_EQ(Load(garbage, settings, report), 100);
  EXPECT_EQ(Lines(report), 21) << report;
  EXPECT_NE(report.find("80 more problems not shown"), std::string::npos);
  // The damaged bytes never reach the terminal.
  EXPECT_EQ(report.find('\x1b'), std::string::npos);
}

TEST_F(SettingsFileTest, MissingOrUnreadableFilesGiveTheDefaults) {
  file.SetPath(folder.path.c_str(), "settings.ini");
  Settings settings;
  // A value that is not the default, so that the 100 expected below proves that loading resets the
  // settings even when there is no file to read.
  settings.musicVolume = 3;
  CapturedOutput missing;
  EXPECT_EQ(LoadSettings(file, settings, missing.file), 0);
  EXPECT_EQ(settings.musicVolume, 100);
  EXPECT_EQ(missing.Text(), "");
  EXPECT_FALSE(file.keepDamaged);

  // A folder with the file's name exists but cannot be read as settings. Unlike a missing file,
  // which is silent and counts as no problem, this counts as one.
  std::filesystem::create_directory(folder.path / "settings.ini");
  CapturedOutput folderInstead;
  EXPECT_EQ(LoadSettings(file, settings, folderInstead.file), 1);
  EXPECT_NE(folderInstead.Text().find("settings.ini: is not a regular file; the defaults are used"),
            std::string::npos)
      << folderInstead.Text();
  // Nothing was read from it, so there is nothing to keep aside.
  EXPECT_FALSE(file.keepDamaged);
}

// Saves a set of settings, loads it and compares the two as formatted text. It does so once with
// the defaults and once with changed values, the second save replacing the file of the first.
TEST_F(SettingsFileTest, WhatIsWrittenReadsBackTheSame) {
  Settings changed;
  changed.display = DisplayMode::FullScreen;
  changed.windowScale = 2;
  changed.picture = Picture::Sharp;
  changed.vsync = false;
  changed.present = PresentPath::Gpu;
  changed.musicVolume = 35;
  changed.effectVolume = 70;
  changed.language = Language::Japanese;
  changed.practiceOpening = PracticeOpening::Short;
  // Fills the second slot and leaves the default LeftShift in the first, so a line with two keys
  // has to survive. The next line empties a slot with -1.
  changed.keys[ActionFocus][1] = kKeyZ;
  changed.keys[ActionScreenshot][0] = -1;
  // Two buttons on one action: 16 << 7 is Button8 and 16 << 11 is Button12. Both bits must come
  // back from the same entry.
  changed.padBits[ActionPause] = 16 << 7 | 16 << 11;
  for (const Settings& settings : {Settings{}, changed}) {
    file.SetPath(folder.path.c_str(), "settings.ini");
    // Holds the defaults, so in the first round it equals the settings being saved, and the file
    // must be written all the same.
    Settings saved;
    ASSERT_TRUE(SaveSettings(file, saved, settings));
    Settings read;
    // Neither set has a music volume of 1, so a load that left the settings alone would show up in
    // the comparison.
    read.musicVolume = 1;
    CapturedOutput report;
    EXPECT_EQ(LoadSettings(file, read, report.file), 0) << report.Text();
    char a[4096], b[4096];
    size_t length = FormatSettings(settings, a, sizeof a);
    ASSERT_GT(length, 0u);
    ASSERT_EQ(FormatSettings(read, b, sizeof b), length);
    EXPECT_EQ(std::string(a, length), std::string(b, length));
    // The file must hold exactly the formatted text, with nothing added before or after it.
    EXPECT_EQ(folder.Read("settings.ini"), std::string(a, length));
  }
}

TEST_F(SettingsFileTest, TheFirstSaveKeepsADamagedFileAside) {
  Settings settings;
  std::string report;
  const std::string damaged = "[sound]\nmusic = loud\n";
  // This load finds "loud" to be no volume and sets keepDamaged, which the first save below acts
  // on. The same file object has to be used for both.
  EXPECT_EQ(Load(damaged, settings, report), 1);
  file.messages = nullptr;
  Settings saved = settings;
  settings.effectVolume = 50;
  ASSERT_TRUE(SaveSettings(file, saved, settings));
  // The copy must match the player's text byte for byte, as the new settings.ini no longer holds
  // it.
  EXPECT_EQ(folder.Read("settings.ini.damaged"), damaged);
  EXPECT_NE(folder.Read("settings.ini").find("effects = 50"), std::string::npos);
  // Only the first save: the next one replaces the game's own file.
  settings.effectVolume = 60;
  ASSERT_TRUE(SaveSettings(file, saved, settings));
  EXPECT_EQ(folder.Read("settings.ini.damaged"), damaged);
  EXPECT_NE(folder.Read("settings.ini").find("effects = 60"), std::string::npos);
}

TEST_F(SettingsFileTest, WritingMakesThePrivateFolderAndLeavesNoTemporaryFile) {
  // Neither config nor kelvaro exists yet, so the save has to make both levels.
  file.SetPath((folder.path / "config" / "kelvaro").c_str(), "settings.ini");
  Settings saved;
  ASSERT_TRUE(SaveSettings(file, saved, Settings{}));
  struct stat info {};
  ASSERT_EQ(stat((folder.path / "config").c_str(), &info), 0);
  // The mask removes the file type bits and leaves the permissions: the owner may do everything,
  // others nothing. The outer folder is the one checked, so folders made on the way must be
  // private too.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path / "config" / "kelvaro"))
    names.push_back(entry.path().filename().string());
  // Comparing the full list of names, not just looking for settings.ini, is what reveals a
  // leftover temporary file.
  EXPECT_EQ(names, std::vector<std::string>{"settings.ini"});
}

TEST_F(SettingsFileTest, AFolderThatCannotBeWrittenIsSaidOnce) {
  // A plain file where the folder should be: no one, not even root, can make the folder.
  folder.Write("blocked", "a file");
  file.SetPath((folder.path / "blocked" / "kelvaro").c_str(), "settings.ini");
  CapturedOutput said;
  file.messages = said.file;
  Settings saved;
  EXPECT_FALSE(SaveSettings(file, saved, Settings{}));
  // The second save must fail as well but stay silent. The text is read after both, so a repeated
  // message would make two lines.
  EXPECT_FALSE(SaveSettings(file, saved, Settings{}));
  std::string text = said.Text();
  EXPECT_EQ(Lines(text), 1) << text;
  EXPECT_NE(text.find("settings will not be kept"), std::string::npos) << text;
  EXPECT_NE(text.find("blocked/kelvaro/settings.ini"), std::string::npos) << text;
}

// LocateIn is handed the values of the variables, so the environment is not touched. An empty or
// relative base folder counts as unset and the home folder is tried; if that is missing or
// relative too, there is no file.
TEST(SettingsLocation, FromTheBaseFolderVariableOrHome) {
  struct Case {
    const char* config;
    const char* home;
    const char* expected;  // nullptr: no file at all
  };
  const Case cases[] = {
      {"/tmp/cfg", "/home/p", "/tmp/cfg/kelvaro/settings.ini"},
      {nullptr, "/home/p", "/home/p/.config/kelvaro/settings.ini"},
      {"", "/home/p", "/home/p/.config/kelvaro/settings.ini"},
      {"relative/cfg", "/home/p", "/home/p/.config/kelvaro/settings.ini"},
      {nullptr, nullptr, nullptr},
      {"relative", "also/relative", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config ? c.config : "(unset)");
    SaveFile file;
    CapturedOutput said;
    file.messages = said.file;
    EXPECT_EQ(file.LocateIn("XDG_CONFIG_HOME", c.config, c.home, ".config", "settings.ini"),
              c.expected != nullptr);
    if (c.expected != nullptr) {
      EXPECT_STREQ(file.path(), c.expected);
      EXPECT_EQ(said.Text(), "");
    } else {
      EXPECT_FALSE(file.located());
      EXPECT_NE(said.Text().find("settings will not be kept"), std::string::npos);
      Settings saved;
      // Saving without a location has to fail in the ordinary way, by returning false.
      EXPECT_FALSE(SaveSettings(file, saved, Settings{}));
    }
  }
}

// A data folder whose path leaves no room for the files in it: the history and the replays
// each say that they are not kept, and why; --info gives the same reason.
TEST(SettingsLocation, APathTooLongForTheFilesSaysSoForEachOfThem) {
  // 4010 bytes: the replays' folder fits, the index in it does not; 4090: nothing fits.
  for (size_t length : {size_t{4010}, size_t{4090}}) {
    SCOPED_TRACE(length);
    TempWorkFolder place(false);
    std::string data = place.path.string() + "/";
    // Pads the path with 'd' to exactly the wanted length. If the temporary folder and its slash
    // took 20 bytes, 4010 would need 3990 of them. The subtraction is unsigned, so the folder's
    // own path must be shorter than the length.
    data += std::string(length - data.size(), 'd');
    ScopedVariable dataHome("XDG_DATA_HOME", data.c_str());
    // Gives the settings file a short, usable place, so that it adds no line of its own to the two
    // expected below.
    ScopedVariable configHome("XDG_CONFIG_HOME", place.path.c_str());
    CapturedOutput said;
    Profile profile;
    profile.historyFile.messages = said.file;
    profile.Open(said.file);
    profile.OpenReplays(said.file);
    EXPECT_FALSE(profile.historyFile.located());
    EXPECT_STREQ(profile.historyFile.whyNotLocated(), "the path is too long");
    EXPECT_FALSE(profile.replays.usable());
    EXPECT_STREQ(profile.replays.whyNotLocated(), "the path is too long");
    std::string text = said.Text();
    EXPECT_EQ(Lines(text), 2) << text;
    EXPECT_NE(text.find("the spell history will not be kept"), std::string::npos) << text;
    EXPECT_NE(text.find("replays will not be kept"), std::string::npos) << text;
  }
}

// From the environment: with no usable HOME the account's home folder is used, as the
// screenshots' folder does, so the player's files stay side by side.
TEST(SettingsLocation, TheEnvironmentOrTheAccountsHome) {
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  // getpwuid_r returns 0 even when the user has no entry and then leaves found null, so both
  // results are checked before pw_dir is read. The entry's strings lie in buffer.
  ASSERT_EQ(getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found), 0);
  ASSERT_NE(found, nullptr);
  const std::string accountHome = found->pw_dir;
  struct Case {
    const char* data;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/tmp/data", "/home/p", "/tmp/data/kelvaro/spell_history.ini"},
      {nullptr, "/home/p", "/home/p/.local/share/kelvaro/spell_history.ini"},
      {nullptr, nullptr, accountHome + "/.local/share/kelvaro/spell_history.ini"},
      {nullptr, "relative", accountHome + "/.local/share/kelvaro/spell_history.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.home ? c.home : "(no HOME)");
    // Both variables must be in place before Locate, which reads them itself. Here a relative HOME
    // leads to the account's home, whereas LocateIn gives up when it gets one.
    ScopedVariable data("XDG_DATA_HOME", c.data);
    ScopedVariable home("HOME", c.home);
    SaveFile file;
    ASSERT_TRUE(file.Locate("XDG_DATA_HOME", ".local/share", "spell_history.ini"));
    EXPECT_EQ(file.path(), c.expected);
  }
}

TEST(DisplayFromSettings, GivesThePlatformTheSettingsChoices) {
  struct Case {
    int scale;
    Picture picture;
    bool vsync;
    PresentPath path;
    ScalingChoice scaling;
    PresentChoice present;
  };
  // The scale and vsync are passed through unchanged, so a scale of 0 stays 0. The picture and the
  // present path are each translated to the platform's own type.
  const Case cases[] = {
      {0, Picture::Auto, true, PresentPath::Auto, ScalingChoice::Automatic,
       PresentChoice::Automatic},
      {3, Picture::Sharp, false, PresentPath::Gpu, ScalingChoice::Sharp, PresentChoice::Gpu},
      {8, Picture::Smooth, true, PresentPath::Software, ScalingChoice::Smooth,
       PresentChoice::Software}};
  for (const Case& c : cases) {
    Settings s;
    s.windowScale = c.scale;
    s.picture = c.picture;
    s.vsync = c.vsync;
    s.present = c.path;
    DisplayPreferences display = DisplayFromSettings(s);
    EXPECT_EQ(display.windowScale, c.scale);
    EXPECT_EQ(display.scaling, c.scaling);
    EXPECT_EQ(display.vsync, c.vsync);
    EXPECT_EQ(display.present, c.present);
  }
}

TEST(KeyNames, EveryNameReadsBackToItsKey) {
  // Counts the codes that have a name. Without the check after the loop, a KeyName that returned
  // null for everything would pass.
  int named = 0;
  for (int code = 0; code < 256; ++code) {
    const char* name = KeyName(code);
    if (name == nullptr) continue;
    ++named;
    // This also requires names to be unique: if two codes shared one, it could read back to only
    // one of them.
    EXPECT_EQ(KeyFromName(name), code) << name;
  }
  EXPECT_GT(named, 100);
  // Names are matched without regard to case, and an unknown name gives -1, which is no valid key
  // code.
  EXPECT_EQ(KeyFromName("leftshift"), kKeyLeftShift);
  EXPECT_EQ(KeyFromName("NoSuchKey"), -1);
  // Stops at bit 30, the highest that fits in a positive 32-bit int. Each of these bits needs a
  // name of its own, while 3 has two bits set and so has none.
  for (int i = 0; i < 31; ++i) EXPECT_EQ(PadBitFromName(PadBitName(1 << i)), 1 << i);
  EXPECT_EQ(PadBitName(3), nullptr);
}
