#include "stage/stage.h"

#include "audio/bgm.h"
#include "boss/boss.h"
#include "game/game_context.h"

namespace {
// The stage's script, by clock value.
constexpr int kMusicStart = 0;
constexpr int kBossEntry = 150;
constexpr int kFadeStart = 152;
constexpr int kBackToTitle = 407;
}  // namespace

Stage::Stage() = default;
Stage::~Stage() = default;

void Stage::Update(GameContext& game) {
  if (stageTime == kMusicStart) game.bgm->PlayMusic(MusicStage);
  if (stageTime == kBossEntry) {
    game.boss->StartBoss(2.0f, 90.0f);
    // Past the entry at once, so it never repeats while the clock is held.
    ++stageTime;
  }
  if (stageTime == kFadeStart) game.whiteFade = 255;
  if (stageTime == kBackToTitle) game.ReturnToTitle();
  // The clock holds for as long as the boss is on the field.
  if (game.boss->active == 0) ++stageTime;
}

int Stage::SkipWaitBeforeEntry(GameContext& game) {
  if (stageTime > kMusicStart) return 0;
  game.bgm->PlayMusic(MusicStage);
  int skipped = kBossEntry - stageTime;
  stageTime = kBossEntry;
  return skipped;
}
