#include "core/texts.h"

namespace {
constexpr const char* kEnglish[kTextCount] = {
    "Options",
    "Display at start",
    "Ask",
    "Window",
    "Full screen",
    "Window size",
    "Auto",
    "%dx",
    "Picture",
    "Sharp",
    "Smooth",
    "Vsync",
    "On",
    "Off",
    "Music volume",
    "Effect volume",
    "Language",
    "English",
    "\x93\xfa\x96\x7b\x8c\xea",  // 日本語
    "Controls",
    "Spell practice",
    "Back to the title",
    "Back",
    "Reset to the defaults",
    "Up",
    "Down",
    "Left",
    "Right",
    "Focus / confirm",
    "Pause / back",
    "Screenshot",
    "Options (title)",
    "Press a key or pad button for %s (%d)",
    "One it has already is taken off.",
    "%s is already used for %s",
    "%s switches full screen",
    "%s needs at least one key",
    "%s has four keys: take one off first",
    "Keys stay as they are in a recorded run",
    "Keys and pad are back to the defaults",
    "Captured / tried",
    "Spell %d",
    "Fights %d / %d    Practice %d / %d",
    "Spell captured!",
    "Spell not captured",
    "Up/Down choose  Left/Right change  Focus confirm  Pause back",
};

// Each line with its Japanese beside it.
constexpr const char* kJapanese[kTextCount] = {
    "\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93",                  // オプション
    "\x8b\x4e\x93\xae\x8e\x9e\x82\xcc\x89\xe6\x96\xca",          // 起動時の画面
    "\x96\x88\x89\xf1\x82\xbd\x82\xb8\x82\xcb\x82\xe9",          // 毎回たずねる
    "\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45",                  // ウィンドウ
    "\x83\x74\x83\x8b\x83\x58\x83\x4e\x83\x8a\x81\x5b\x83\x93",  // フルスクリーン
    "\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x82\xcc\x91\xe5\x82\xab\x82\xb3",  // ウィンドウの大きさ
    "\x8e\xa9\x93\xae",                                                          // 自動
    "%d\x94\x7b",                                                                // %d倍
    "\x8a\x67\x91\xe5\x82\xcc\x8e\x64\x95\xfb",                                  // 拡大の仕方
    "\x82\xad\x82\xc1\x82\xab\x82\xe8",                                          // くっきり
    "\x82\xc8\x82\xdf\x82\xe7\x82\xa9",                                          // なめらか
    "\x90\x82\x92\xbc\x93\xaf\x8a\xfa",                                          // 垂直同期
    "\x83\x49\x83\x93",                                                          // オン
    "\x83\x49\x83\x74",                                                          // オフ
    "\x89\xb9\x8a\x79\x82\xcc\x89\xb9\x97\xca",                                  // 音楽の音量
    "\x8c\xf8\x89\xca\x89\xb9\x82\xcc\x89\xb9\x97\xca",          // 効果音の音量
    "\x8c\xbe\x8c\xea",                                          // 言語
    "English",                                                   // English
    "\x93\xfa\x96\x7b\x8c\xea",                                  // 日本語
    "\x91\x80\x8d\xec\x82\xcc\x90\xdd\x92\xe8",                  // 操作の設定
    "\x83\x58\x83\x79\x83\x8b\x82\xcc\x97\xfb\x8f\x4b",          // スペルの練習
    "\x83\x5e\x83\x43\x83\x67\x83\x8b\x82\xc9\x96\xdf\x82\xe9",  // タイトルに戻る
    "\x96\xdf\x82\xe9",                                          // 戻る
    "\x8f\x89\x8a\xfa\x90\xdd\x92\xe8\x82\xc9\x96\xdf\x82\xb7",  // 初期設定に戻す
    "\x8f\xe3",                                                  // 上
    "\x89\xba",                                                  // 下
    "\x8d\xb6",                                                  // 左
    "\x89\x45",                                                  // 右
    "\x92\xe1\x91\xac\x81\x45\x8c\x88\x92\xe8",                  // 低速・決定
    "\x83\x7c\x81\x5b\x83\x59\x81\x45\x96\xdf\x82\xe9",          // ポーズ・戻る
    "\x89\xe6\x96\xca\x8e\xca\x90\x5e",                          // 画面写真
    "\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93",                  // オプション
    "\x81\x75%"
    "s\x81\x76\x82\xcc\x83\x4c\x81\x5b\x82\xa9\x83\x7b\x83\x5e\x83\x93\x82\xf0\x89\x9f\x82"
    "\xb7\x81\x69%d\x81\x6a",  // 「%s」のキーかボタンを押す（%d）
    "\x90\xdd\x92\xe8\x8d\xcf\x82\xdd\x82\xcc\x82\xe0\x82\xcc\x82\xf0\x89\x9f\x82\xb7\x82"
    "\xc6\x8a\x4f\x82\xea\x82\xdc\x82\xb7",  // 設定済みのものを押すと外れます
    "%s\x82\xcd\x81\x75%"
    "s\x81\x76\x82\xc9\x8e\x67\x82\xed\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7",  // %sは「%s」に使われています
    "%s\x82\xcd\x91\x53\x89\xe6\x96\xca\x82\xcc\x90\xd8\x82\xe8\x91\xd6\x82\xa6\x97\x70\x82"
    "\xc5\x82\xb7",  // %sは全画面の切り替え用です
    "\x81\x75%"
    "s\x81\x76\x82\xc9\x82\xcd\x83\x4c\x81\x5b\x82\xaa\x88\xea\x82\xc2\x95\x4b\x97\x76\x82"
    "\xc5\x82\xb7",  // 「%s」にはキーが一つ必要です
    "\x81\x75%"
    "s\x81\x76\x82\xcc\x83\x4c\x81\x5b\x82\xcd\x8e\x6c\x82\xc2\x82\xdc\x82\xc5\x82\xc5\x82"
    "\xb7",  // 「%s」のキーは四つまでです
    "\x8b\x4c\x98\x5e\x92\x86\x81\x45\x8d\xc4\x90\xb6\x92\x86\x82\xcd\x83\x4c\x81\x5b\x82"
    "\xf0\x95\xcf\x82\xa6\x82\xe7\x82\xea\x82\xdc\x82\xb9\x82\xf1",  // 記録中・再生中はキーを変えられません
    "\x83\x4c\x81\x5b\x82\xc6\x83\x70\x83\x62\x83\x68\x82\xf0\x8f\x89\x8a\xfa\x90\xdd\x92"
    "\xe8\x82\xc9\x96\xdf\x82\xb5\x82\xdc\x82\xb5\x82\xbd",  // キーとパッドを初期設定に戻しました
    "\x8e\xe6\x93\xbe / \x92\xa7\x90\xed",                   // 取得 / 挑戦
    "\x83\x58\x83\x79\x83\x8b%d",                            // スペル%d
    "\x96\x7b\x94\xd4 %d / %d\x81\x40\x81\x40\x97\xfb\x8f\x4b %d / %d",  // 本番 %d /
                                                                         // %d　　練習 %d /
                                                                         // %d
    "\x83\x58\x83\x79\x83\x8b\x8e\xe6\x93\xbe\x81\x49",                  // スペル取得！
    "\x83\x58\x83\x79\x83\x8b\x8e\xe6\x93\xbe\x82\xc8\x82\xe7\x82\xb8",  // スペル取得ならず
    "\x8f\xe3\x89\xba\x82\xc5\x91\x49\x82\xd4\x81\x40\x8d\xb6\x89\x45\x82\xc5\x95\xcf\x82"
    "\xa6\x82\xe9\x81\x40\x8c\x88\x92\xe8\x81\x40\x83\x7c\x81\x5b\x83\x59\x82\xc5\x96\xdf"
    "\x82\xe9",  // 上下で選ぶ　左右で変える　決定　ポーズで戻る
};
}  // namespace

const char* GameText(Language language, TextId id) {
  if (id < 0 || id >= kTextCount) return "";
  return language == Language::Japanese ? kJapanese[id] : kEnglish[id];
}
