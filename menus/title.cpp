#include "menus/title.h"

#include "audio/sound.h"
#include "core/game_context.h"
#include "input/input.h"
#include "menus/options.h"

Title::Title() {
  ImageHandle sheet = LoadImageFile("zelvor\\title.tga");
  titlePicture = CutSubImage(0, 0, 640, 480, sheet);
  ReleaseImage(sheet);
}

Title::~Title() { ReleaseImage(titlePicture); }

void Title::Update(GameContext& game) {
  // Only a fresh press starts: a button still held from the last game does not.
  if (!game.input->IsNewlyPressed(ButtonFocus)) {
    if (game.input->IsNewlyPressed(ButtonOptions)) game.options->Open(game);
    return;
  }
  game.sound->PlayEffect(EffectOk);
  game.StartGame();
}
