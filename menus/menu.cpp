#include "menus/menu.h"

#include "audio/sound.h"
#include "core/game_context.h"
#include "core/helpers.h"
#include "input/input.h"
#include "platform/platform.h"
#include "player/player.h"

namespace {
// Shift-JIS texts.
constexpr char kBackToGame[] = "\x83\x51\x81\x5b\x83\x80\x82\xc9\x96\xdf\x82\xe9";  // ゲームに戻る
constexpr char kRestart[] =
    "\x8d\xc5\x8f\x89\x82\xa9\x82\xe7\x82\xe2\x82\xe8\x92\xbc\x82\xb7";  // 最初からやり直す
constexpr char kBackToTitle[] =
    "\x83\x5e\x83\x43\x83\x67\x83\x8b\x82\xc9\x96\xdf\x82\xe9";  // タイトルに戻る
constexpr char kContinueQuestion[] =
    "\x83\x52\x83\x93\x83\x65\x83\x42\x83\x6a\x83\x85\x81\x5b\x81\x48";  // コンティニュー？

constexpr int kPauseLines = 3;
constexpr int kContinueLines = 2;
constexpr int kPauseLineY[kPauseLines] = {216, 240, 264};
constexpr int kContinueLineY[kContinueLines] = {240, 264};
constexpr int kQuestionY = 204;
// A held direction repeats after 20 passes, every 5th pass: at 25, 30, 35, ...
constexpr int kRepeatDelay = 20;
constexpr int kRepeatEvery = 5;

bool CursorStep(const Input& input, int button) {
  if (input.IsNewlyPressed(button)) return true;
  int held = input.heldFrames[0][button];
  return input.IsHeld(button) && held > kRepeatDelay && held % kRepeatEvery == 0;
}

void DrawLines(const char* const* lines, const int* lineY, int count, int cursor, FontHandle font) {
  uint32_t white = PackColor(255, 255, 255);
  for (int i = 0; i < count; ++i) {
    if (i == cursor)
      SetBlend(kBlendNone, 255);
    else
      SetBlend(kBlendAlpha, 127);
    DrawCentredText(lines[i], font, lineY[i], white);
  }
}
}  // namespace

Menu::Menu(GameContext&) {
  pauseItems[0] = kBackToGame;
  pauseItems[1] = kRestart;
  pauseItems[2] = kBackToTitle;
  continueItems[0] = "Yes";
  continueItems[1] = "No";
  ResetCursor();
}

Menu::~Menu() = default;

void Menu::ResetCursor() { cursor = 0; }

void Menu::MoveCursor(GameContext& game) {
  if (CursorStep(*game.input, ButtonUp)) {
    cursor -= 1;
    game.sound->PlayEffect(EffectCursor);
  }
  if (CursorStep(*game.input, ButtonDown)) {
    cursor += 1;
    game.sound->PlayEffect(EffectCursor);
  }
}

void Menu::Update(GameContext& game) {
  if (game.scene == ScenePause)
    UpdatePause(game);
  else if (game.scene == SceneContinue)
    UpdateContinue(game);
}

void Menu::UpdatePause(GameContext& game) {
  MoveCursor(game);
  if (game.input->IsNewlyPressed(ButtonPause)) {
    game.sound->PlayEffect(EffectCancel);
    game.ChangeScene(ScenePlay);
  }
  // Tested after the pause button: pause and confirm together on "restart" end restarted.
  if (game.input->IsNewlyPressed(ButtonFocus)) {
    game.sound->PlayEffect(EffectOk);
    switch (cursor) {
      case 0:
        game.ChangeScene(ScenePlay);
        break;
      case 1:
        game.StartGame();
        break;
      case 2:
        game.ReturnToTitle();
        break;
      default:  // moved past an end in this same pass: the wrap below brings it back
        break;
    }
  }
  if (cursor < 0) cursor = kPauseLines - 1;
  if (cursor > kPauseLines - 1) cursor = 0;
}

void Menu::UpdateContinue(GameContext& game) {
  MoveCursor(game);
  if (game.input->IsNewlyPressed(ButtonFocus)) {
    game.sound->PlayEffect(EffectOk);
    switch (cursor) {
      case 0:  // play on from where the game stopped, with a fresh set of lives
        game.player->ResetPlayer(game);
        game.ChangeScene(ScenePlay);
        break;
      case 1:
        game.ReturnToTitle();
        break;
      default:
        break;
    }
  }
  if (cursor < 0) cursor = kContinueLines - 1;
  if (cursor > kContinueLines - 1) cursor = 0;
}

void Menu::Draw(GameContext& game) {
  uint32_t black = PackColor(0, 0, 0);
  // Darken the frame, then cover the stopped field completely.
  SetBlend(kBlendAlpha, 127);
  FillBox(0, 0, 640, 480, black, 1);
  SetBlend(kBlendNone, 255);
  FillBox(128, 16, 512, 464, black, 1);

  if (game.scene == SceneContinue) {
    DrawCentredText(kContinueQuestion, game.fontLarge, kQuestionY, PackColor(255, 255, 255));
    DrawLines(continueItems, kContinueLineY, kContinueLines, cursor, game.fontLarge);
  } else {
    DrawLines(pauseItems, kPauseLineY, kPauseLines, cursor, game.fontLarge);
  }
  SetBlend(kBlendNone, 255);
}
