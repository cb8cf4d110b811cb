#include "practice/practice.h"

#include <algorithm>

#include "boss/boss.h"
#include "core/game_context.h"
#include "core/helpers.h"
#include "core/texts.h"
#include "platform/platform.h"
#include "profile/spell_history.h"

namespace {
// The attack index past the five: the boss fires nothing more.
constexpr int kNoAttack = 5;

bool SpellRunning(const Boss& boss) {
  return boss.active != 0 && boss.spellActive != 0 && boss.spellNumber != 0;
}
}  // namespace

Practice::Practice(GameContext&) {}

Practice::~Practice() = default;

void Practice::Start(GameContext& game, int spellNumber) {
  spell = std::clamp(spellNumber, 1, kSpells);
  ended = false;
  resultFrames = 0;
  game.StartGame();
}

void Practice::ShowResult(int spellNumber, bool wasCaptured) {
  resultSpell = spellNumber;
  captured = wasCaptured;
  resultFrames = kResultFrames;
}

void Practice::WatchBoss(GameContext& game) {
  Boss& boss = *game.boss;
  // The stage has just called the boss in, and its first attack has not run yet: the
  // practised spell's attack takes its place from its first frame.
  if (spell > 1 && boss.active != 0 && boss.deathFrame == 0 && boss.attackIndex == 0 &&
      boss.attackFrame == 0) {
    boss.attackIndex = spell - 1;
  }

  if (!SpellRunning(boss)) {
    tracked_ = 0;  // a restart put the boss away: the try ends with nothing
    return;
  }
  if (tracked_ == 0) return;
  // The boss's update, next, captures a spell whose hit points are used up, or else ends one
  // whose time has run out.
  bool capture = boss.hitPoints <= 0;
  if (!capture && boss.timer >= 0) return;
  if (capture) {
    ++captures;
    lastCaptured = tracked_;
    game.profile.history.CountCapture(tracked_, trackedInPractice_);
    game.profile.HistoryChanged();
  }
  if (spell != 0) {
    ended = true;
    ShowResult(tracked_, capture);
  }
  tracked_ = 0;
}

void Practice::Update(GameContext& game) {
  Boss& boss = *game.boss;
  bool inGame = game.scene == ScenePlay || game.scene == ScenePause || game.scene == SceneContinue;
  if (!inGame) {
    // Back at the title from a menu: a spell still running was given up.
    tracked_ = 0;
    if (spell != 0 && !ended) ShowResult(spell, false);
    spell = 0;
    ended = false;
    if (game.scene == SceneTitle && resultFrames > 0) --resultFrames;
    if (game.scene != SceneTitle) resultFrames = 0;
    return;
  }
  if (game.scene != ScenePlay) return;  // a menu is open: nothing moves
  if (spell == 0) resultFrames = 0;     // a full fight began while a result showed
  // A spell begins in the boss's update: its try counts from that update on.
  if (tracked_ == 0 && !ended && SpellRunning(boss)) {
    tracked_ = boss.spellNumber;
    trackedInPractice_ = spell != 0;
    game.profile.history.CountTry(tracked_, trackedInPractice_);
    game.profile.HistoryChanged();
  }
  if (!ended) return;
  // A restart from the pause menu puts the boss away: the practice begins again.
  if (boss.active == 0) {
    ended = false;
    resultFrames = 0;
    return;
  }
  // The practised spell is over: the boss fires nothing more while the result shows.
  boss.attackIndex = kNoAttack;
  if (resultFrames > 0 && --resultFrames == 0) {
    spell = 0;
    ended = false;
    game.ReturnToTitle();
  }
}

void Practice::Draw(GameContext& game) {
  if (resultFrames <= 0) return;
  if (!(game.scene == SceneTitle || (game.scene == ScenePlay && ended))) return;
  // A dark band across the field, the spell's number and the result.
  SetBlend(kBlendAlpha, 160);
  FillBox(128, 200, 512, 280, PackColor(0, 0, 0), 1);
  SetBlend(kBlendNone, 255);
  Language language = game.profile.settings.language;
  char line[64];
  std::snprintf(line, sizeof line, GameText(language, TextSpellNumber), resultSpell);
  DrawCentredText(line, game.fontLarge, 210, PackColor(255, 255, 255));
  DrawCentredText(GameText(language, captured ? TextCaptured : TextNotCaptured), game.fontLarge,
                  242, captured ? PackColor(255, 224, 128) : PackColor(200, 200, 220));
}
