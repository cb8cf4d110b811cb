// The Shift-JIS texts of the game in UTF-8: with the C library's CP932 table, and with only the
// plain Shift-JIS table (as in the browser build's C library), which must give the same text.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/sdl_backend_internal.h"

namespace {
struct TextCase {
  const char* name;
  const char* shiftJis;
  const char* utf8;
};

const TextCase kTexts[] = {
    {"WindowTitle", "Kelvaro\x81\x40\x81\x60 Omrisel.\x81\x40Ver 1.00",
     "Kelvaro\u3000\uff5e Omrisel.\u3000Ver 1.00"},
    {"BackToGame", "\x83\x51\x81\x5b\x83\x80\x82\xc9\x96\xdf\x82\xe9", "ゲームに戻る"},
    {"Restart", "\x8d\xc5\x8f\x89\x82\xa9\x82\xe7\x82\xe2\x82\xe8\x92\xbc\x82\xb7",
     "最初からやり直す"},
    {"Continue", "\x83\x52\x83\x93\x83\x65\x83\x42\x83\x6a\x83\x85\x81\x5b\x81\x48",
     "コンティニュー？"},
    // Every character the two tables decode differently, between plain ones.
    {"Differences",
     "a\x81\x5f\x81\x60\x81\x61\x81\x7c\x81\x91\x81\x92\x81\xca"
     "b",
     "a\uff3c\uff5e\u2225\uff0d\uffe0\uffe1\uffe2b"},
    // A trail byte that looks like a lead byte of a differing character is not one.
    {"TrailByteNotLead", "\x8a\x81\x60", "梶`"},
    {"Ascii", "Spell 3 (x2)", "Spell 3 (x2)"},
};

class ShiftJisTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ShiftJisTest, BothTablesGiveTheSameText) {
  const TextCase& text = GetParam();
  ShiftJisConverter cp932;
  ShiftJisConverter plain(true);
  EXPECT_EQ(cp932.ToUtf8(text.shiftJis), text.utf8);
  EXPECT_EQ(plain.ToUtf8(text.shiftJis), text.utf8);
}

INSTANTIATE_TEST_SUITE_P(Texts, ShiftJisTest, ::testing::ValuesIn(kTexts),
                         [](const ::testing::TestParamInfo<TextCase>& testInfo) {
                           return testInfo.param.name;
                         });
}  // namespace
