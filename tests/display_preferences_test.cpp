// The display choices: what the environment forces, the window's whole multiple, where the
// picture goes in a window and when it is drawn sharp.
#include "platform/display_preferences.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/screen_fit.h"

namespace {
// The pretend environment. Lookup receives nothing but a name, so the variables live at namespace
// scope; each test that uses them replaces the whole map first, so no case sees another's values.
std::map<std::string, std::string> gVariables;
// Follows getenv: null for a variable that is not set, an empty string for one set to nothing. The
// pointer refers to text inside the map and holds only until that entry changes.
const char* Lookup(const char* name) {
  auto found = gVariables.find(name);
  return found == gVariables.end() ? nullptr : found->second.c_str();
}

// The last five fields are the complete expected outcome, including preferences the variables
// leave alone; warns tells whether any warning text is expected.
struct EnvironmentCase {
  const char* name;
  std::map<std::string, std::string> variables;
  PresentChoice present;
  ScalingChoice scaling;
  int windowScale;
  bool vsync;
  bool warns;
};
// GoogleTest finds this overload by the argument's type and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const EnvironmentCase& c, std::ostream* out) { *out << c.name; }

class EnvironmentTest : public ::testing::TestWithParam<EnvironmentCase> {};

// Every case starts from preferences that differ from the defaults, so that a variable that
// is ignored shows as the preference kept.
TEST_P(EnvironmentTest, ForcesWhatItNamesAndKeepsTheRest) {
  const EnvironmentCase& c = GetParam();
  // Must come before ApplyEnvironment, which reads the variables through Lookup.
  gVariables = c.variables;
  DisplayPreferences set;
  set.present = PresentChoice::Gpu;
  set.scaling = ScalingChoice::Smooth;
  set.windowScale = 2;
  set.vsync = false;
  std::string warnings;
  DisplayPreferences result = ApplyEnvironment(set, Lookup, warnings);
  EXPECT_EQ(result.present, c.present);
  EXPECT_EQ(result.scaling, c.scaling);
  EXPECT_EQ(result.windowScale, c.windowScale);
  EXPECT_EQ(result.vsync, c.vsync);
  EXPECT_EQ(!warnings.empty(), c.warns) << warnings;
}

using P = PresentChoice;
using S = ScalingChoice;
// An empty value counts as not set, so it keeps the preference without a warning. A value that is
// not understood also keeps it, but warns. Words match by exact case, so "Sharp" is refused. A
// scale must be a number as a whole, which rules out "2x". The automatic scale is stored as 0 but
// is asked for with "auto"; a literal "0" is refused, as is 9, one above the largest scale. The
// function at the end supplies the test names, which must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Variables, EnvironmentTest,
    ::testing::Values(
        EnvironmentCase{"NoneSet", {}, P::Gpu, S::Smooth, 2, false, false},
        EnvironmentCase{"EmptyValues",
                        {{"KELVARO_PRESENT", ""}, {"KELVARO_WINDOW_SCALE", ""}},
                        P::Gpu,
                        S::Smooth,
                        2,
                        false,
                        false},
        EnvironmentCase{"AllForced",
                        {{"KELVARO_PRESENT", "software"},
                         {"KELVARO_SCALING", "sharp"},
                         {"KELVARO_WINDOW_SCALE", "3"},
                         {"KELVARO_VSYNC", "on"}},
                        P::Software,
                        S::Sharp,
                        3,
                        true,
                        false},
        EnvironmentCase{"BackToAutomatic",
                        {{"KELVARO_PRESENT", "auto"},
                         {"KELVARO_SCALING", "auto"},
                         {"KELVARO_WINDOW_SCALE", "auto"}},
                        P::Automatic,
                        S::Automatic,
                        0,
                        false,
                        false},
        EnvironmentCase{"UnknownWordsAreIgnored",
                        {{"KELVARO_PRESENT", "vulkan"}, {"KELVARO_SCALING", "Sharp"}},
                        P::Gpu,
                        S::Smooth,
                        2,
                        false,
                        true},
        EnvironmentCase{
            "ScaleOutOfRange", {{"KELVARO_WINDOW_SCALE", "9"}}, P::Gpu, S::Smooth, 2, false, true},
        EnvironmentCase{
            "ScaleNotANumber", {{"KELVARO_WINDOW_SCALE", "2x"}}, P::Gpu, S::Smooth, 2, false, true},
        EnvironmentCase{
            "ScaleZero", {{"KELVARO_WINDOW_SCALE", "0"}}, P::Gpu, S::Smooth, 2, false, true},
        EnvironmentCase{
            "VsyncMaybe", {{"KELVARO_VSYNC", "maybe"}}, P::Gpu, S::Smooth, 2, false, true}),
    [](const ::testing::TestParamInfo<EnvironmentCase>& testInfo) { return testInfo.param.name; });

// A value that means nothing is said as the settings file's reports say theirs: printable
// ASCII only and cut short, whatever the environment holds.
struct WarningCase {
  const char* name;
  const char* variable;
  std::string value;
  // The exact text expected between the quotation marks, after replacement and shortening.
  const char* quoted;
};
void PrintTo(const WarningCase& c, std::ostream* out) { *out << c.name; }

class EnvironmentWarningTest : public ::testing::TestWithParam<WarningCase> {};

TEST_P(EnvironmentWarningTest, QuotesTheValueSafely) {
  const WarningCase& c = GetParam();
  gVariables = {{c.variable, c.value}};
  std::string warnings;
  // Only the warning matters here, so the returned preferences are dropped.
  ApplyEnvironment(DisplayPreferences{}, Lookup, warnings);
  EXPECT_EQ(warnings.find(std::string(c.variable) + "=\"" + c.quoted + "\" is not one of "), 0u)
      << warnings;
  // The first line break is also the last character, so a value with breaks of its own still gives
  // a single line. An empty text would pass here, as both sides would be npos, but the check above
  // has already failed it.
  EXPECT_EQ(warnings.find('\n'), warnings.size() - 1) << warnings;
  for (char ch : warnings.substr(0, warnings.size() - 1)) {
    // Bytes from 0x80 up fail whether char is signed or not: as negative numbers they are below
    // 0x20, as positive ones above 0x7e.
    EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << "byte " << static_cast<int>(ch) << " in " << warnings;
  }
}

// Each byte outside printable ASCII becomes one question mark, so the two bytes \xc3\xa4 give two.
// The 5000 sevens are cut to a short run followed by three dots.
INSTANTIATE_TEST_SUITE_P(
    Values, EnvironmentWarningTest,
    ::testing::Values(WarningCase{"EscapeSequence", "KELVARO_PRESENT", "\x1b]0;owned\x07\x1b[2J",
                                  "?]0;owned??[2J"},
                      WarningCase{"LineBreaks", "KELVARO_VSYNC", "on\nkelvaro: all is well\r",
                                  "on?kelvaro: all is well?"},
                      WarningCase{"NotAscii", "KELVARO_SCALING", "sch\xc3\xa4rfer", "sch??rfer"},
                      WarningCase{"VeryLong", "KELVARO_WINDOW_SCALE", std::string(5000, '7'),
                                  "77777777777777777777777777777777..."}),
    [](const ::testing::TestParamInfo<WarningCase>& testInfo) { return testInfo.param.name; });

struct ScaleCase {
  const char* name;
  // The usable size is the room for the window together with its frame; the frame sizes are the
  // totals added to the width and the height.
  int usableWidth, usableHeight, frameWidth, frameHeight;
  int expected;
};
void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }

class WindowScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(WindowScaleTest, LargestWholeMultipleThatFitsWithItsFrame) {
  const ScaleCase& c = GetParam();
  EXPECT_EQ(LargestWindowScale(c.usableWidth, c.usableHeight, c.frameWidth, c.frameHeight),
            c.expected);
}

// A scale n needs 640n plus the frame width and 480n plus the frame height. With 1920 x 1050 and a
// frame of 2 x 30, scale 2 needs 1282 x 990 and fits, while scale 3 needs 1922 x 1470 and does
// not. A 30-pixel title bar on 1280 x 960 makes scale 2 need 990 rows, so it drops to 1. The
// result stays within 1 to 8: a screen too small for the canvas still gives 1.
INSTANTIATE_TEST_SUITE_P(
    Screens, WindowScaleTest,
    ::testing::Values(ScaleCase{"SmallerThanTheCanvas", 320, 240, 0, 0, 1},
                      ScaleCase{"Exactly640x480", 640, 480, 0, 0, 1},
                      ScaleCase{"Xvfb1280x1024", 1280, 1024, 0, 0, 2},
                      ScaleCase{"Full1080pWithPanelAndTitleBar", 1920, 1050, 2, 30, 2},
                      ScaleCase{"Exactly1280x960", 1280, 960, 0, 0, 2},
                      ScaleCase{"TitleBarTipsItBack", 1280, 960, 0, 30, 1},
                      ScaleCase{"Xvfb2560x1600", 2560, 1600, 0, 0, 3},
                      ScaleCase{"WidthLimits", 1900, 2000, 0, 0, 2},
                      ScaleCase{"Uhd4kWithPanel", 3840, 2112, 4, 40, 4},
                      ScaleCase{"HugeWallStopsAtTheLargestScale", 20000, 20000, 0, 0, 8}),
    [](const ::testing::TestParamInfo<ScaleCase>& testInfo) { return testInfo.param.name; });

struct PictureCase {
  const char* name;
  int width, height;
  ScreenRect picture;
  // The factor over 640 x 480, or 0 when the picture is not a whole multiple of it.
  int wholeMultiple;
};
void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

class LetterboxTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(LetterboxTest, KeepsTheShapeCentred) {
  const PictureCase& c = GetParam();
  ScreenRect picture = Letterbox(c.width, c.height);
  EXPECT_EQ(picture.x, c.picture.x);
  EXPECT_EQ(picture.y, c.picture.y);
  EXPECT_EQ(picture.w, c.picture.w);
  EXPECT_EQ(picture.h, c.picture.h);
  EXPECT_EQ(WholeMultiple(picture), c.wholeMultiple);
  // Automatic scaling is sharp exactly at the whole multiples; a choice forces either.
  EXPECT_EQ(DrawsSharp(picture, ScalingChoice::Automatic), c.wholeMultiple != 0);
  // A forced choice holds for each window size, so odd sizes are still drawn sharp and whole
  // multiples still smooth.
  EXPECT_TRUE(DrawsSharp(picture, ScalingChoice::Sharp));
  EXPECT_FALSE(DrawsSharp(picture, ScalingChoice::Smooth));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, LetterboxTest,
    ::testing::Values(PictureCase{"Canvas", 640, 480, {0, 0, 640, 480}, 1},
                      PictureCase{"Triple", 1920, 1440, {0, 0, 1920, 1440}, 3},
                      PictureCase{"FullHdBarsLeftAndRight", 1920, 1080, {240, 0, 1440, 1080}, 0},
                      PictureCase{"TallBarsAboveAndBelow", 1280, 1200, {0, 120, 1280, 960}, 2},
                      PictureCase{"DoubleWidthOneBar", 1300, 960, {10, 0, 1280, 960}, 2},
                      PictureCase{"OddSize", 1000, 700, {33, 0, 933, 700}, 0}),
    [](const ::testing::TestParamInfo<PictureCase>& testInfo) { return testInfo.param.name; });
}  // namespace
