/*
 * Keeps the game's texts in English and Japanese and picks one by language and id. The rows stand
 * in the order of the TextId enum, so GameText finds a text by plain indexing, without a search.
 * That order is proved while compiling, by EveryLineInItsPlace inside a static_assert, so a
 * misplaced row stops the build instead of showing the wrong words. The menuLine flag of a row
 * decides whether Language::English is enough to turn it English. Everything here is constant, so
 * there is nothing to set up before the first call.
 */
#include "core/texts.h"

namespace {
// One text in both languages. Where a row holds placeholders such as %s or %d, both columns need
// the same ones in the same order, because whoever fills them in gets back only a string and
// cannot tell which column it came from. TextAlreadyUsed, for example, takes first the key and
// then the action in either language.
struct GameLine {
  // Not used by the lookup, which goes by position alone. It is there so that the compile-time
  // check can compare each row with its place in the table.
  TextId id;
  // This is why two rows can carry the same words: TextQuitToTitle and TextBackToTitle read alike
  // in both columns, but under Language::English the first, a menu line, stays Japanese while the
  // second turns English.
  bool menuLine;  // one of the game's own menu lines: Japanese unless English is asked for them
  // Plain ASCII but for TextJapanese, which gives the language's own name in Shift-JIS in both
  // columns, so that a player can recognise it whatever language is set. Any code that draws this
  // column must therefore cope with Shift-JIS too.
  const char* english;
  // Shift-JIS, spelled out as byte escapes so that the encoding of the source file does not
  // matter; the comment above a row gives the same text readably. A hex escape swallows every hex
  // digit that follows it, so text starting with 0-9, a-f or A-F right after one must begin a new
  // literal. The second byte of a Shift-JIS character is never a percent sign, so the only percent
  // signs in these strings are those of the placeholders.
  const char* japanese;
};

// To add a text, put its id into the enum and its row at the same position here; appending the row
// at the end is right only if the id is also the last before kTextCount. The array takes its size
// from the rows, which lets the check below notice a missing or extra one. It has to stay
// constexpr, since that check reads it during compilation.
constexpr GameLine kLines[] = {
    // フルスクリーンモードで起動しますか？
    {TextFullScreenQuestion, true, "Start in full screen?",
     "\x83\x74\x83\x8b\x83\x58\x83\x4e\x83\x8a\x81\x5b\x83\x93\x83\x82\x81\x5b\x83\x68\x82\xc5\x8b"
     "\x4e\x93\xae\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48"},
    // ゲームに戻る
    {TextBackToGame, true, "Back to the game", "\x83\x51\x81\x5b\x83\x80\x82\xc9\x96\xdf\x82\xe9"},
    // 最初からやり直す
    {TextStartOver, true, "Start over",
     "\x8d\xc5\x8f\x89\x82\xa9\x82\xe7\x82\xe2\x82\xe8\x92\xbc\x82\xb7"},
    // タイトルに戻る
    {TextQuitToTitle, true, "Back to the title",
     "\x83\x5e\x83\x43\x83\x67\x83\x8b\x82\xc9\x96\xdf\x82\xe9"},
    // コンティニュー？
    {TextContinueQuestion, true, "Continue?",
     "\x83\x52\x83\x93\x83\x65\x83\x42\x83\x6a\x83\x85\x81\x5b\x81\x48"},
    {TextYes, true, "Yes", "Yes"},
    {TextNo, true, "No", "No"},
    // オプション
    {TextOptions, false, "Options", "\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93"},
    // 起動時の画面
    {TextDisplay, false, "Display at start", "\x8b\x4e\x93\xae\x8e\x9e\x82\xcc\x89\xe6\x96\xca"},
    // 毎回たずねる
    {TextAsk, false, "Ask", "\x96\x88\x89\xf1\x82\xbd\x82\xb8\x82\xcb\x82\xe9"},
    // ウィンドウ
    {TextWindow, false, "Window", "\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45"},
    // フルスクリーン
    {TextFullScreen, false, "Full screen",
     "\x83\x74\x83\x8b\x83\x58\x83\x4e\x83\x8a\x81\x5b\x83\x93"},
    // ウィンドウの大きさ
    {TextWindowSize, false, "Window size",
     "\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x82\xcc\x91\xe5\x82\xab\x82\xb3"},
    // 自動
    {TextAuto, false, "Auto", "\x8e\xa9\x93\xae"},
    // %d倍
    {TextTimes, false, "%dx", "%d\x94\x7b"},
    // 拡大の仕方
    {TextPicture, false, "Picture", "\x8a\x67\x91\xe5\x82\xcc\x8e\x64\x95\xfb"},
    // くっきり
    {TextSharp, false, "Sharp", "\x82\xad\x82\xc1\x82\xab\x82\xe8"},
    // なめらか
    {TextSmooth, false, "Smooth", "\x82\xc8\x82\xdf\x82\xe7\x82\xa9"},
    // 垂直同期
    {TextVsync, false, "Vsync", "\x90\x82\x92\xbc\x93\xaf\x8a\xfa"},
    // オン
    {TextOn, false, "On", "\x83\x49\x83\x93"},
    // オフ
    {TextOff, false, "Off", "\x83\x49\x83\x74"},
    // 音楽の音量
    {TextMusicVolume, false, "Music volume", "\x89\xb9\x8a\x79\x82\xcc\x89\xb9\x97\xca"},
    // 効果音の音量
    {TextEffectVolume, false, "Effect volume", "\x8c\xf8\x89\xca\x89\xb9\x82\xcc\x89\xb9\x97\xca"},
    // 言語
    {TextLanguage, false, "Language", "\x8c\xbe\x8c\xea"},
    {TextEnglish, false, "English", "English"},
    // 日本語
    {TextJapanese, false, "\x93\xfa\x96\x7b\x8c\xea", "\x93\xfa\x96\x7b\x8c\xea"},
    // English（ゲームのメニューも）
    {TextEnglishEverywhere, false, "English, game menus too",
     "English\x81\x69\x83\x51\x81\x5b\x83\x80\x82\xcc\x83\x81\x83\x6a\x83\x85\x81\x5b\x82\xe0\x81"
     "\x6a"},
    // 操作の設定
    {TextControls, false, "Controls", "\x91\x80\x8d\xec\x82\xcc\x90\xdd\x92\xe8"},
    // スペルの練習
    {TextSpellPractice, false, "Spell practice",
     "\x83\x58\x83\x79\x83\x8b\x82\xcc\x97\xfb\x8f\x4b"},
    // タイトルに戻る
    {TextBackToTitle, false, "Back to the title",
     "\x83\x5e\x83\x43\x83\x67\x83\x8b\x82\xc9\x96\xdf\x82\xe9"},
    // 戻る
    {TextBack, false, "Back", "\x96\xdf\x82\xe9"},
    // 初期設定に戻す
    {TextResetControls, false, "Reset to the defaults",
     "\x8f\x89\x8a\xfa\x90\xdd\x92\xe8\x82\xc9\x96\xdf\x82\xb7"},
    // 上
    {TextActionUp, false, "Up", "\x8f\xe3"},
    // 下
    {TextActionDown, false, "Down", "\x89\xba"},
    // 左
    {TextActionLeft, false, "Left", "\x8d\xb6"},
    // 右
    {TextActionRight, false, "Right", "\x89\x45"},
    // 低速・決定
    {TextActionFocus, false, "Focus / confirm", "\x92\xe1\x91\xac\x81\x45\x8c\x88\x92\xe8"},
    // ポーズ・戻る
    {TextActionPause, false, "Pause / back", "\x83\x7c\x81\x5b\x83\x59\x81\x45\x96\xdf\x82\xe9"},
    // 画面写真
    {TextActionScreenshot, false, "Screenshot", "\x89\xe6\x96\xca\x8e\xca\x90\x5e"},
    // オプション
    {TextActionOptions, false, "Options (title)", "\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93"},
    // 「%s」のキーかボタンを押す（あと%d秒）
    {TextPressKey, false, "Press a key or pad button for %s (%d s)",
     "\x81\x75%"
     "s\x81\x76\x82\xcc\x83\x4c\x81\x5b\x82\xa9\x83\x7b\x83\x5e\x83\x93\x82\xf0\x89\x9f\x82\xb7\x81"
     "\x69\x82\xa0\x82\xc6%d\x95\x62\x81\x6a"},
    // 設定済みのキーやボタンを押すと、それが外れます
    {TextPressAgainRemoves, false, "Pressing a key or button it already has takes that one off",
     "\x90\xdd\x92\xe8\x8d\xcf\x82\xdd\x82\xcc\x83\x4c\x81\x5b\x82\xe2\x83\x7b\x83\x5e\x83\x93\x82"
     "\xf0\x89\x9f\x82\xb7\x82\xc6\x81\x41\x82\xbb\x82\xea\x82\xaa\x8a\x4f\x82\xea\x82\xdc\x82"
     "\xb7"},
    // %sは「%s」に使われています
    {TextAlreadyUsed, false, "%s is already used for %s",
     "%s\x82\xcd\x81\x75%"
     "s\x81\x76\x82\xc9\x8e\x67\x82\xed\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7"},
    // %sは全画面の切り替え用です
    {TextReserved, false, "%s is kept for switching full screen",
     "%s\x82\xcd\x91\x53\x89\xe6\x96\xca\x82\xcc\x90\xd8\x82\xe8\x91\xd6\x82\xa6\x97\x70\x82\xc5"
     "\x82\xb7"},
    // 「%s」にはキーが一つ必要です
    {TextNeedsKey, false, "%s needs at least one key",
     "\x81\x75%"
     "s\x81\x76\x82\xc9\x82\xcd\x83\x4c\x81\x5b\x82\xaa\x88\xea\x82\xc2\x95\x4b\x97\x76\x82\xc5\x82"
     "\xb7"},
    // 「%s」のキーは四つまでです
    {TextTooManyKeys, false, "%s has four keys: take one off first",
     "\x81\x75%"
     "s\x81\x76\x82\xcc\x83\x4c\x81\x5b\x82\xcd\x8e\x6c\x82\xc2\x82\xdc\x82\xc5\x82\xc5\x82\xb7"},
    // 記録中・再生中はキーを変えられません
    {TextNotWhileRecorded, false, "Keys stay as they are in a recorded run",
     "\x8b\x4c\x98\x5e\x92\x86\x81\x45\x8d\xc4\x90\xb6\x92\x86\x82\xcd\x83\x4c\x81\x5b\x82\xf0\x95"
     "\xcf\x82\xa6\x82\xe7\x82\xea\x82\xdc\x82\xb9\x82\xf1"},
    // キーとパッドを初期設定に戻しました
    {TextControlsReset, false, "Keys and pad are back to the defaults",
     "\x83\x4c\x81\x5b\x82\xc6\x83\x70\x83\x62\x83\x68\x82\xf0\x8f\x89\x8a\xfa\x90\xdd\x92\xe8\x82"
     "\xc9\x96\xdf\x82\xb5\x82\xdc\x82\xb5\x82\xbd"},
    // 取得 / 挑戦
    {TextPracticeHeading, false, "Captured / tried", "\x8e\xe6\x93\xbe / \x92\xa7\x90\xed"},
    // スペル%d
    {TextSpellNumber, false, "Spell %d", "\x83\x58\x83\x79\x83\x8b%d"},
    // 本番 %d / %d　　練習 %d / %d
    {TextPracticeStats, false, "Fights %d / %d    Practice %d / %d",
     "\x96\x7b\x94\xd4 %d / %d\x81\x40\x81\x40\x97\xfb\x8f\x4b %d / %d"},
    // スペル取得！
    {TextCaptured, false, "Spell captured!", "\x83\x58\x83\x79\x83\x8b\x8e\xe6\x93\xbe\x81\x49"},
    // スペル取得ならず
    {TextNotCaptured, false, "Spell not captured",
     "\x83\x58\x83\x79\x83\x8b\x8e\xe6\x93\xbe\x82\xc8\x82\xe7\x82\xb8"},
    // %sでスタート
    {TextHintStart, false, "Press %s to start", "%s\x82\xc5\x83\x58\x83\x5e\x81\x5b\x83\x67"},
    // %s：オプションとスペルの練習
    {TextHintOptions, false, "%s: options and spell practice",
     "%s\x81\x46\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93\x82\xc6\x83\x58\x83\x79\x83\x8b\x82\xcc"
     "\x97\xfb\x8f\x4b"},
    // %s：移動
    {TextHintMove, false, "%s: move", "%s\x81\x46\x88\xda\x93\xae"},
    // %s：低速
    {TextHintFocus, false, "%s: focus", "%s\x81\x46\x92\xe1\x91\xac"},
    // %s：ポーズ
    {TextHintPause, false, "%s: pause", "%s\x81\x46\x83\x7c\x81\x5b\x83\x59"},
    // %s：画面写真
    {TextHintScreenshot, false, "%s: screenshot", "%s\x81\x46\x89\xe6\x96\xca\x8e\xca\x90\x5e"},
    // %s：低速・スタート・決定
    {TextHintFocusStartConfirm, false, "%s: focus, start, confirm",
     "%s\x81\x46\x92\xe1\x91\xac\x81\x45\x83\x58\x83\x5e\x81\x5b\x83\x67\x81\x45\x8c\x88\x92\xe8"},
    // %s：ポーズ・戻る
    {TextHintPauseBack, false, "%s: pause, back",
     "%s\x81\x46\x83\x7c\x81\x5b\x83\x59\x81\x45\x96\xdf\x82\xe9"},
    // %s：オプション
    {TextHintOptionsShort, false, "%s: options",
     "%s\x81\x46\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93"},
    // %s：全画面
    {TextHintFullScreen, false, "%s: full screen", "%s\x81\x46\x91\x53\x89\xe6\x96\xca"},
    // 矢印キー
    {TextHintArrows, false, "Arrows", "\x96\xee\x88\xf3\x83\x4c\x81\x5b"},
    // スティック
    {TextHintStick, false, "Stick", "\x83\x58\x83\x65\x83\x42\x83\x62\x83\x4e"},
    // もう一度
    {TextRetry, false, "Retry", "\x82\xe0\x82\xa4\x88\xea\x93\x78"},
    // 練習の一覧に戻る
    {TextBackToPracticeList, false, "Back to the practice list",
     "\x97\xfb\x8f\x4b\x82\xcc\x88\xea\x97\x97\x82\xc9\x96\xdf\x82\xe9"},
    // 時間 %d.%02d秒
    {TextResultTime, false, "Time %d.%02d s", "\x8e\x9e\x8a\xd4 %d.%02d\x95\x62"},
    // グレイズ %d
    {TextResultGrazes, false, "Grazes %d", "\x83\x4f\x83\x8c\x83\x43\x83\x59 %d"},
    // 被弾 %d
    {TextResultLivesLost, false, "Lives lost %d", "\x94\xed\x92\x65 %d"},
    // これまでの練習　取得 %d / 挑戦 %d
    {TextResultHistory, false, "Practice so far: captured %d / tried %d",
     "\x82\xb1\x82\xea\x82\xdc\x82\xc5\x82\xcc\x97\xfb\x8f\x4b\x81\x40\x8e\xe6\x93\xbe %d / "
     "\x92\xa7\x90\xed %d"},
    // 練習の始まり
    {TextPracticeOpening, false, "Practice opening",
     "\x97\xfb\x8f\x4b\x82\xcc\x8e\x6e\x82\xdc\x82\xe8"},
    // 本番どおり
    {TextOpeningFull, false, "Full", "\x96\x7b\x94\xd4\x82\xc7\x82\xa8\x82\xe8"},
    // 短縮
    {TextOpeningShort, false, "Short", "\x92\x5a\x8f\x6b"},
    // %d倍（この画面には大きすぎます：%d倍）
    {TextTooLargeForScreen, false, "%dx (too large for this screen: %dx)",
     "%d\x94\x7b\x81\x69\x82\xb1\x82\xcc\x89\xe6\x96\xca\x82\xc9\x82\xcd\x91\xe5\x82\xab\x82\xb7"
     "\x82\xac\x82\xdc\x82\xb7\x81\x46%d\x94\x7b\x81\x6a"},
    // キーとボタンを初期設定に戻しますか？　%s：戻す　%s：そのまま
    {TextResetQuestion, false, "Reset every key and pad button?   %s: reset   %s: keep them",
     "\x83\x4c\x81\x5b\x82\xc6\x83\x7b\x83\x5e\x83\x93\x82\xf0\x8f\x89\x8a\xfa\x90\xdd\x92\xe8\x82"
     "\xc9\x96\xdf\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48\x81\x40%"
     "s\x81\x46\x96\xdf\x82\xb7\x81\x40%s\x81\x46\x82\xbb\x82\xcc\x82\xdc\x82\xdc"},
    // キーとボタンはそのままです
    {TextResetKept, false, "The keys and pad buttons stay as they are",
     "\x83\x4c\x81\x5b\x82\xc6\x83\x7b\x83\x5e\x83\x93\x82\xcd\x82\xbb\x82\xcc\x82\xdc\x82\xdc\x82"
     "\xc5\x82\xb7"},
    // %s：選ぶ
    {TextFootChoose, false, "%s: choose", "%s\x81\x46\x91\x49\x82\xd4"},
    // %s：変える
    {TextFootChange, false, "%s: change", "%s\x81\x46\x95\xcf\x82\xa6\x82\xe9"},
    // %s：決定
    {TextFootConfirm, false, "%s: confirm", "%s\x81\x46\x8c\x88\x92\xe8"},
    // %s：戻る
    {TextFootBack, false, "%s: back", "%s\x81\x46\x96\xdf\x82\xe9"},
};

// Runs in the compiler, as part of the static_assert below. Without it, two swapped rows such as
// TextOn and TextOff would still compile, and the options would show each setting as its opposite.
constexpr bool EveryLineInItsPlace() {
  for (int i = 0; i < kTextCount; ++i) {
    // Row i must carry id i, counting from 0. This also rules out duplicates: an id listed twice
    // can match its place only once, so the other row fails.
    if (kLines[i].id != i) return false;
  }
  return true;
}
// The count is compared first for a reason: with too few rows the && stops there, and the loop,
// which runs to kTextCount, is not evaluated past the end of the array. Both halves are needed,
// since the right number of rows says nothing about their order, and the loop alone would not
// notice extra rows at the end.
static_assert(sizeof kLines / sizeof kLines[0] == kTextCount && EveryLineInItsPlace(),
              "the texts table lists every TextId once, in the enum's order");
}  // namespace

// The result points at a string literal, so it stays valid for the whole run and must be neither
// changed nor freed. The language is an argument and nothing is remembered between calls, so a
// change of language shows as soon as the caller asks again; a pointer kept from before still
// leads to the old language.
const char* GameText(Language language, TextId id) {
  // A number cast to TextId can lie outside the table. Negative values are refused, and so is
  // kTextCount itself, which is one past the last row. The caller gets a valid string even then,
  // never a null pointer.
  if (id < 0 || id >= kTextCount) return "";
  // Indexing by id is correct only because the static_assert has proved that each row sits at its
  // own id.
  const GameLine& line = kLines[id];
  // Language::Japanese gives Japanese for every row and Language::EnglishEverywhere gives English
  // for every row. Only Language::English splits them: TextOptions comes out as "Options", while
  // TextBackToGame, a menu line, stays Japanese. A language added to the enum would behave like
  // Language::English here: menu lines in Japanese, the rest in English.
  bool english =
      line.menuLine ? language == Language::EnglishEverywhere : language != Language::Japanese;
  return english ? line.english : line.japanese;
}
