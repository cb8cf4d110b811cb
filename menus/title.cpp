#include "menus/title.h"

#include "audio/sound.h"
#include "core/helpers.h"
#include "game/game_context.h"
#include "input/input.h"
#include "menus/options.h"
#include "menus/replay_list.h"

namespace {
// Where the title picture leaves room for the hints: the prompt on its dark ribbon (386..422),
// the options line under it, the key line at the foot.
constexpr int kPromptY = 392;
constexpr int kOptionsY = 427;
constexpr int kKeysY = 452;
}  // namespace

Title::Title() {
  ImageHandle sheet = LoadImageFile("zelvor\\title.tga");
  titlePicture = CutSubImage(0, 0, kCanvasWidth, kCanvasHeight, sheet);
  ReleaseImage(sheet);
  promptFont = CreateFontToHandle("Georgia", 20, 6, kFontTypeAntialiasedEdge);
  hintFont = CreateFontToHandle("Georgia", 14, 4, kFontTypeAntialiasedEdge);
}

Title::~Title() { ReleaseImage(titlePicture); }

void Title::Update(GameContext& game) {
  // Only a fresh press starts: a button still held from the last game does not.
  if (!game.input->IsNewlyPressed(ButtonFocus)) {
    if (game.input->IsNewlyPressed(ButtonOptions)) {
      game.options->Open(game);
    } else if (game.input->IsNewlyPressed(ButtonReplays)) {
      game.replayList->Open(game, SceneTitle);
    }
    return;
  }
  game.sound->PlayEffect(EffectOk);
  game.StartGame();
}

void Title::Draw(GameContext& game) {
  DrawImage(0, 0, titlePicture, 0);
  // Named from the keys the player has now, or the pad's buttons while the pad is in hand.
  DescribeTitleHints(game.profile.settings, game.input->padUsedLast, hints_);
  uint32_t navy = PackColor(10, 15, 41);
  DrawCentredText(hints_.start, promptFont, kPromptY, PackColor(255, 255, 255),
                  PackColor(120, 84, 30));
  DrawCentredText(hints_.options, hintFont, kOptionsY, PackColor(204, 224, 255), navy);
  DrawCentredText(hints_.keys, hintFont, kKeysY, PackColor(179, 191, 230), navy);
}
