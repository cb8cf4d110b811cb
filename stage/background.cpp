/*
 * Loads the field's backdrop on request, not at construction, and draws it with its corner at
 * (128, 16).
 */
#include "stage/background.h"

#include "game/game_context.h"

Background::Background(GameContext&) {}
Background::~Background() { ReleaseImage(backImage); }
void Background::LoadBackground() {
  // A repeated load would otherwise overwrite the old handle and leak its picture.
  ReleaseImage(backImage);
  backImage = LoadImageFile("zelvor\\back1.tga");
}
void Background::Update(GameContext&) {}
void Background::Draw(GameContext&) {
  SetSmoothScaling(1);
  DrawImageRect(128, 16, 0, 0, 384, 448, backImage, 0, 0);
}
