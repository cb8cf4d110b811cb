#include "practice/practice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/bgm.h"
#include "audio/sound.h"
#include "boss/boss.h"
#include "core/helpers.h"
#include "core/texts.h"
#include "game/game_context.h"
#include "input/input.h"
#include "player/player.h"
#include "stage/stage.h"

namespace {
// The attack index past the five: the boss fires nothing more.
constexpr int kNoAttack = 5;
constexpr int kSpellStripsAcross = 4;  // the spell sheet's names, four to a row

// The result panel's lines, from its top.
constexpr int kNameY = Practice::kPanelTop + 14;
constexpr int kVerdictY = Practice::kPanelTop + 44;
constexpr int kFiguresY = Practice::kPanelTop + 84;
constexpr int kHistoryY = Practice::kPanelTop + 110;
constexpr int kFirstChoiceY = Practice::kPanelTop + 154;
constexpr int kChoiceStep = 28;
constexpr TextId kChoiceTexts[Practice::kChoices] = {TextRetry, TextBackToPracticeList,
                                                     TextBackToTitle};

bool SpellRunning(const Boss& boss) {
  return boss.active != 0 && boss.spellActive != 0 && boss.spellNumber != 0;
}

void DrawCentredAt(const char* text, FontHandle font, int centreX, int y, uint32_t colour) {
  int width = MeasureTextWithFont(text, static_cast<int>(std::strlen(text)), font);
  DrawTextWithFont(centreX - width / 2, y, text, colour, font, 0);
}

uint32_t VerdictColour(bool captured) {
  return captured ? PackColor(255, 224, 128) : PackColor(200, 200, 220);
}
}  // namespace

Practice::Practice(GameContext& game) {
  smallFont_ = CreateFontToHandle("Georgia", 16, 4, kFontTypeAntialiasedEdge);
  // Cut as the play-field frame cuts them, so the result names the spell as the HUD did.
  for (int k = 0; k < kSpells; ++k) {
    spellNames_[k] = CutSubImage((k % kSpellStripsAcross) * 256, (k / kSpellStripsAcross) * 16, 256,
                                 16, game.spellSheet);
  }
  nameLine_ = CutSubImage(0, 64, 272, 6, game.otherSheet);
}

Practice::~Practice() {
  for (ImageHandle strip : spellNames_) ReleaseImage(strip);
  ReleaseImage(nameLine_);
}

void Practice::Start(GameContext& game, int spellNumber) {
  spell = std::clamp(spellNumber, 1, kSpells);
  game.StartGame();
}

void Practice::GameStarted(GameContext& game) {
  // A new game or a restart: whatever the last try left is over, its menu's choice too (the
  // state digest counts it, so a run watched later starts from the same choice).
  tracked_ = 0;
  ended = false;
  settleFrames = 0;
  resultFrames = 0;
  cursor = ChoiceRetry;
  if (spell == 0 || game.profile.settings.practiceOpening != PracticeOpening::Short) return;
  // The boss comes in at once. The player's safe time after the start would have run out as
  // the spell began; it still does.
  int skipped = game.stage->SkipWaitBeforeEntry(game);
  game.player->invincibleFrames = std::max(0, game.player->invincibleFrames - skipped);
}

void Practice::EndTry(GameContext& game, bool captured) {
  ended = true;
  settleFrames = kSettleFrames;
  const SpellTally& tally = game.profile.history.practice[tracked_ - 1];
  result.spell = tracked_;
  result.captured = captured;
  result.frames = tryFrames_ + 1;  // with the update that ends it
  result.grazes = std::max(0, game.grazeCount - grazesAtStart_);
  result.livesLost = livesLost_;
  result.tries = tally.tries;
  result.captures = tally.captures;
}

void Practice::WatchBoss(GameContext& game) {
  Boss& boss = *game.boss;
  // The stage has just called the boss in, and its first attack has not run yet: the
  // practised spell's attack takes its place from its first frame, and the spells before it
  // count as spent, so that she has as many left as in a fight at that spell.
  if (spell > 1 && boss.active != 0 && boss.deathFrame == 0 && boss.attackIndex == 0 &&
      boss.attackFrame == 0) {
    boss.attackIndex = spell - 1;
    boss.attacksLeft -= spell - 1;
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
  if (spell != 0) EndTry(game, capture);
  tracked_ = 0;
}

void Practice::Update(GameContext& game) {
  if (game.scene == ScenePracticeResult) {
    UpdateMenu(game);
    return;
  }
  Boss& boss = *game.boss;
  if (!game.InAGame()) {
    // Back at the title from a menu: a spell still running was given up.
    tracked_ = 0;
    if (spell != 0 && !ended) {
      result = Result{};
      result.spell = spell;
      resultFrames = kGivenUpFrames;
    }
    spell = 0;
    ended = false;
    settleFrames = 0;
    if (game.scene == SceneTitle && resultFrames > 0) --resultFrames;
    if (game.scene != SceneTitle) resultFrames = 0;
    return;
  }
  // Lives lost while the spell runs; a continue's fresh lives take none back.
  if (tracked_ != 0 && game.lives < lastLives_) livesLost_ += lastLives_ - game.lives;
  lastLives_ = game.lives;
  if (game.scene != ScenePlay) return;  // a menu is open: nothing moves
  // The try's time: updates of play, the moment a hit stands the field still included.
  if (tracked_ != 0) ++tryFrames_;
  // A spell begins in the boss's update: its try counts from that update on.
  if (tracked_ == 0 && !ended && SpellRunning(boss)) {
    tracked_ = boss.spellNumber;
    trackedInPractice_ = spell != 0;
    game.profile.history.CountTry(tracked_, trackedInPractice_);
    game.profile.HistoryChanged();
    tryFrames_ = 1;  // the update that began it
    grazesAtStart_ = game.grazeCount;
    livesLost_ = 0;
    lastLives_ = game.lives;
  }
  if (!ended) return;
  // The practised spell is over: the boss fires nothing more while the field settles, and
  // stays for the result even when it was her last spell, where a fight would see her fall.
  boss.attackIndex = kNoAttack;
  boss.deathFrame = 0;
  if (settleFrames > 0) --settleFrames;
  // Not before the boss is home, clear of the panel (a hit stands her glide still awhile).
  if (settleFrames == 0 && boss.moveFrames == 0) {
    cursor = ChoiceRetry;
    game.ChangeScene(ScenePracticeResult);
  }
}

void Practice::UpdateMenu(GameContext& game) {
  const Input& input = *game.input;
  if (input.StepsCursor(ButtonUp)) {
    cursor = (cursor + kChoices - 1) % kChoices;
    game.sound->PlayEffect(EffectCursor);
  }
  if (input.StepsCursor(ButtonDown)) {
    cursor = (cursor + 1) % kChoices;
    game.sound->PlayEffect(EffectCursor);
  }
  int choice = -1;
  if (input.IsNewlyPressed(ButtonFocus)) {
    game.sound->PlayEffect(EffectOk);
    choice = cursor;
  } else if (input.IsNewlyPressed(ButtonPause)) {
    // Pause is "back" on every screen beyond the fight: to the list the practice came from.
    game.sound->PlayEffect(EffectCancel);
    choice = ChoiceBackToList;
  }
  if (choice < 0) return;
  int practised = spell;
  if (choice == ChoiceRetry) {
    Start(game, practised);
    return;
  }
  spell = 0;
  ended = false;
  if (choice == ChoiceBackToList) {
    game.bgm->PlayMusic(MusicTitle);
    game.OpenPracticeList(practised);
  } else {
    game.ReturnToTitle();
  }
}

void Practice::Draw(GameContext& game) {
  if (game.scene == ScenePracticeResult) {
    DrawResult(game);
  } else if (game.scene == SceneTitle && resultFrames > 0) {
    DrawGivenUp(game);
  }
}

void Practice::DrawResult(GameContext& game) {
  Language language = game.profile.settings.language;
  uint32_t white = PackColor(255, 255, 255);
  // A dark panel with a faint edge, opaque as the menus' field is: nothing of the still field
  // shows through its lines.
  SetBlend(kBlendNone, 255);
  FillBox(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom, PackColor(0, 0, 0), 1);
  SetBlend(kBlendAlpha, 96);
  FillBox(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom, white, 0);
  SetBlend(kBlendNone, 255);

  int index = std::clamp(result.spell, 1, kSpells) - 1;
  DrawImage(kCanvasWidth / 2 - 128, kNameY, spellNames_[index], 1);
  DrawImage(kCanvasWidth / 2 - 136, kNameY + 18, nameLine_, 1);
  DrawCentredText(GameText(language, result.captured ? TextCaptured : TextNotCaptured),
                  game.fontLarge, kVerdictY, VerdictColour(result.captured));

  char line[96];
  const int third = (kPanelRight - kPanelLeft) / 3;
  int hundredths = result.frames * 100 / 60;
  std::snprintf(line, sizeof line, GameText(language, TextResultTime), hundredths / 100,
                hundredths % 100);
  DrawCentredAt(line, smallFont_, kPanelLeft + third / 2, kFiguresY, white);
  std::snprintf(line, sizeof line, GameText(language, TextResultGrazes), result.grazes);
  DrawCentredAt(line, smallFont_, kCanvasWidth / 2, kFiguresY, white);
  std::snprintf(line, sizeof line, GameText(language, TextResultLivesLost), result.livesLost);
  DrawCentredAt(line, smallFont_, kPanelRight - third / 2, kFiguresY, white);
  std::snprintf(line, sizeof line, GameText(language, TextResultHistory), result.captures,
                result.tries);
  SetBlend(kBlendAlpha, 191);
  DrawCentredText(line, smallFont_, kHistoryY, white);

  // As in the pause menu: the chosen line bright, the others half transparent.
  for (int i = 0; i < kChoices; ++i) {
    if (i == cursor)
      SetBlend(kBlendNone, 255);
    else
      SetBlend(kBlendAlpha, 127);
    DrawCentredText(GameText(language, kChoiceTexts[i]), game.fontLarge,
                    kFirstChoiceY + i * kChoiceStep, white);
  }
  SetBlend(kBlendNone, 255);
}

void Practice::DrawGivenUp(GameContext& game) {
  // A dark band across the title, opaque so that none of the picture shows through the lines:
  // the spell's number and that it was not captured.
  SetBlend(kBlendNone, 255);
  FillBox(128, 200, 512, 280, PackColor(0, 0, 0), 1);
  Language language = game.profile.settings.language;
  char line[64];
  std::snprintf(line, sizeof line, GameText(language, TextSpellNumber), result.spell);
  DrawCentredText(line, game.fontLarge, 210, PackColor(255, 255, 255));
  DrawCentredText(GameText(language, TextNotCaptured), game.fontLarge, 242, VerdictColour(false));
}
