/*
 * Runs one update or one picture of the game according to the scene number, handing the work to
 * the objects the context owns. Update moves the current scene's objects and then the frame
 * counter; Draw paints the same state, but also moves the white fade on. StartGame switches to
 * play, then resets the player and the stage, in that order. CreateObjects has to come before all
 * of these, since they use most of the objects without testing for null.
 */
#include "game/game_context.h"

#include "audio/bgm.h"
#include "audio/sound.h"
#include "boss/boss.h"
#include "boss/maho.h"
#include "bullets/bullet.h"
#include "input/input.h"
#include "items/item.h"
#include "menus/menu.h"
#include "menus/options.h"
#include "menus/replay_list.h"
#include "menus/title.h"
#include "player/player.h"
#include "practice/practice.h"
#include "stage/background.h"
#include "stage/background_frame.h"
#include "stage/stage.h"

GameContext gGame;

// Defaulted here and not in the header, because the unique_ptr members need the complete classes
// to delete their objects and the header only declares them.
GameContext::GameContext() = default;
GameContext::~GameContext() = default;
GameContext& GameContext::operator=(GameContext&& other) = default;

void GameContext::CreateObjects() {
  input = std::make_unique<Input>();
  sound = std::make_unique<Sound>(frameCount);
  bgm = std::make_unique<BGM>();
  title = std::make_unique<Title>();
  menu = std::make_unique<Menu>(*this);
  bullet = std::make_unique<Bullet>();
  item = std::make_unique<Item>();
  player = std::make_unique<Player>(*this);
  maho = std::make_unique<Maho>(*this);
  boss = std::make_unique<Boss>(*this);
  stage = std::make_unique<Stage>();
  backgroundFrame = std::make_unique<BackgroundFrame>(*this);
  background = std::make_unique<Background>(*this);
  options = std::make_unique<OptionsScreen>(*this);
  practice = std::make_unique<Practice>(*this);
  replayList = std::make_unique<ReplayList>(*this);
}

// Without these explicit resets the members would be destroyed in reverse order of declaration. A
// second call finds null pointers and does nothing.
void GameContext::DestroyObjects() {
  input.reset();
  sound.reset();
  bgm.reset();
  title.reset();
  menu.reset();
  bullet.reset();
  item.reset();
  player.reset();
  maho.reset();
  boss.reset();
  stage.reset();
  backgroundFrame.reset();
  background.reset();
  options.reset();
  practice.reset();
  replayList.reset();
}

void GameContext::Update() {
  switch (scene) {
    case SceneTitle:
      title->Update(*this);
      break;
    case ScenePlay:
      // Between a hit and the death only the player moves: the whole field stands still.
      if (player->hitTimer == 0) {
        stage->Update(*this);
        practice->WatchBoss(*this);
        background->Update(*this);
        boss->Update(*this);
        maho->Update(*this);
        item->Update(*this);
        bullet->Update(*this);
      }
      // hitTimer was tested before the field moved, so a hit set during this update stops the
      // field from the next one on.
      player->Update(*this);
      break;
    case SceneContinue:
    case ScenePause:
      menu->Update(*this);
      break;
    case SceneOptions:
      options->Update(*this);
      break;
    case SceneReplays:
      replayList->Update(*this);
      break;
    default:
      break;
  }
  // ScenePracticeResult has no case above, so in that scene the update consists of this call and
  // the two counters below.
  practice->Update(*this);
  bgm->CountUpdate();
  ++frameCount;
}

void GameContext::Draw() {
  switch (scene) {
    case SceneTitle:
      title->Draw(*this);
      break;
    case ScenePlay:
    case ScenePracticeResult:
      background->Draw(*this);
      maho->Draw(*this);
      boss->Draw(*this);
      player->Draw(*this);
      item->Draw(*this);
      bullet->Draw(*this);
      backgroundFrame->Draw(*this);
      break;
    case SceneContinue:
    case ScenePause:
      backgroundFrame->Draw(*this);
      menu->Draw(*this);
      break;
    case SceneOptions:
      options->Draw(*this);
      break;
    case SceneReplays:
      replayList->Draw(*this);
      break;
    default:
      break;
  }
  practice->Draw(*this);
  if (whiteFade > 0) {
    // The step comes before the alpha is worked out: a fade of 255 becomes 254 and draws white at
    // alpha 1, and a fade of 1 becomes 0 and draws solid white. The next picture has no white box.
    AdvanceFade();
    SetBlend(kBlendAlpha, 255 - whiteFade);
    FillBox(0, 0, kCanvasWidth, kCanvasHeight, PackColor(255, 255, 255), 1);
    SetBlend(kBlendNone, 255);
  }
}

void GameContext::AdvanceFade() {
  if (whiteFade > 0) --whiteFade;
}

void GameContext::ResetStage() {
  // The loading marks show at once, while the stage's assets load.
  SetDrawTarget(kDrawTargetFront);
  DrawImage(400, 336, loadingLogo, 1);
  SetBlend(kBlendAlpha, 127);
  DrawImage(390, 400, loadingBar, 1);
  SetBlend(kBlendNone, 255);
  SetDrawTarget(kDrawTargetBack);

  background->LoadBackground();
  bgm->LoadStageMusic();
  sound->ApplyEffectVolume();

  boss->ResetToIdle();
  maho->ClearFamiliars();
  item->Reset();
  bullet->Reset();
  stage->stageTime = 0;
  player->x = 320.0f;
  player->y = 420.0f;
  player->invincibleFrames = 270;

  // Seeded after the loading and the resets, so random numbers drawn by them cannot shift the
  // sequence the game plays with.
  SeedRandom(randomSeed);
  // If the reset happens inside Update, the increment at its end still follows, and the next
  // update starts at 1.
  frameCount = 0;
}

void GameContext::StartGame() {
  ++gamesStarted;
  ChangeScene(ScenePlay);
  // ResetStage must come second: its position and 270 invincible frames replace whatever this call
  // sets.
  player->ResetPlayer(*this);
  ResetStage();
  // A practice may begin without the wait before the boss's entry; a fight always has it.
  if (practice) practice->GameStarted(*this);
}

void GameContext::ReturnToTitle() {
  ChangeScene(SceneTitle);
  bgm->PlayMusic(MusicTitle);
}

// ResetStage is not called, so the stage time, the random sequence and the frame count carry on.
void GameContext::PlayOn() {
  player->ResetPlayer(*this);
  ChangeScene(ScenePlay);
}

void GameContext::StartPractice(int spell) { practice->Start(*this, spell); }

void GameContext::OpenPracticeList(int spell) { options->OpenAtPractice(*this, spell); }

bool GameContext::InAGame() const {
  return scene == ScenePlay || scene == ScenePause || scene == SceneContinue;
}

// Update has already picked its case when an object calls this, so the rest of that update still
// runs for the old scene.
void GameContext::ChangeScene(SceneId next) {
  scene = next;
  // Whatever the new screen, what is held now was meant for the last one (start-up sets the
  // first scene before the objects exist).
  if (input) input->HoldBackHeldButtons();
  // The pause menu and the continue prompt open with their cursor on the first line.
  if (next == ScenePause || next == SceneContinue) menu->ResetCursor();
}
