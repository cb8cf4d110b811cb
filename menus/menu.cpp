/*
 * Runs the pause menu and the continue prompt, which share one cursor and are told apart by the
 * game's scene. Update passes control to the handler for that scene, which moves the cursor, acts
 * on the buttons and only then wraps the cursor back into range. The choices act through the game
 * context, by changing scene, restarting, playing on or returning to the title. Draw paints over
 * the frame and lists the lines of whichever menu is open.
 */
#include "menus/menu.h"

#include "audio/sound.h"
#include "core/helpers.h"
#include "core/texts.h"
#include "game/game_context.h"
#include "input/input.h"
#include "platform/platform.h"

namespace {
constexpr int kPauseLines = 3;
constexpr int kContinueLines = 2;
constexpr TextId kPauseItems[kPauseLines] = {TextBackToGame, TextStartOver, TextQuitToTitle};
constexpr TextId kContinueItems[kContinueLines] = {TextYes, TextNo};
constexpr int kPauseLineY[kPauseLines] = {216, 240, 264};
constexpr int kContinueLineY[kContinueLines] = {240, 264};
constexpr int kQuestionY = 204;

// The line at the cursor is drawn opaque and the others at about half strength. The blend mode is
// left as the last line set it, so the caller has to restore it.
void DrawLines(Language language, const TextId* lines, const int* lineY, int count, int cursor,
               FontHandle font) {
  uint32_t white = PackColor(255, 255, 255);
  for (int i = 0; i < count; ++i) {
    if (i == cursor)
      SetBlend(kBlendNone, 255);
    else
      SetBlend(kBlendAlpha, 127);
    DrawCentredText(GameText(language, lines[i]), font, lineY[i], white);
  }
}
}  // namespace

Menu::Menu(GameContext&) { ResetCursor(); }

Menu::~Menu() = default;

// The pause menu can leave the cursor at 2, which is no line of the two-line continue prompt.
void Menu::ResetCursor() { cursor = 0; }

// May leave the cursor one step outside the list, at -1 or at the line count; the caller wraps it.
// Up and down in the same pass cancel out, though both sounds are asked for.
void Menu::MoveCursor(GameContext& game) {
  if (game.input->StepsCursor(ButtonUp)) {
    cursor -= 1;
    game.sound->PlayEffect(EffectCursor);
  }
  if (game.input->StepsCursor(ButtonDown)) {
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
  // With three lines, -1 becomes 2 and 3 becomes 0, so Draw finds a line to highlight.
  if (cursor < 0) cursor = kPauseLines - 1;
  if (cursor > kPauseLines - 1) cursor = 0;
}

void Menu::UpdateContinue(GameContext& game) {
  MoveCursor(game);
  // Comes before the wrap: down and confirm together on the last line give cursor 2, which matches
  // no case, so only the sound plays.
  if (game.input->IsNewlyPressed(ButtonFocus)) {
    game.sound->PlayEffect(EffectOk);
    switch (cursor) {
      case 0:  // play on from where the game stopped, with a fresh set of lives
        game.PlayOn();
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
  FillBox(0, 0, kCanvasWidth, kCanvasHeight, black, 1);
  SetBlend(kBlendNone, 255);
  // Opaque, unlike the box before it, so the field is hidden while the surroundings stay dimly
  // visible.
  FillBox(128, 16, 512, 464, black, 1);

  Language language = game.profile.settings.language;
  if (game.scene == SceneContinue) {
    DrawCentredText(GameText(language, TextContinueQuestion), game.fontLarge, kQuestionY,
                    PackColor(255, 255, 255));
    DrawLines(language, kContinueItems, kContinueLineY, kContinueLines, cursor, game.fontLarge);
  } else {
    DrawLines(language, kPauseItems, kPauseLineY, kPauseLines, cursor, game.fontLarge);
  }
  SetBlend(kBlendNone, 255);
}
