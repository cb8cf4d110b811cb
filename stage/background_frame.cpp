#include "stage/background_frame.h"

#include "core/game_context.h"

BackgroundFrame::BackgroundFrame(GameContext&) {
  for (ImageHandle& strip : spellNameStrips) strip = -1;
  for (ImageHandle& glyph : glyphs) glyph = -1;
  for (ImageHandle& strip : bossNameStrips) strip = -1;
}
BackgroundFrame::~BackgroundFrame() = default;
void BackgroundFrame::Draw(GameContext&) {}
