/*
 * Takes the game from the asset check to shutdown on whichever backend is in use. RunGame sets the
 * order: StartUp opens the platform, draws a seed and builds the objects, BeginRun may replace
 * that seed or hand it to the recorder, and only then do the passes begin. Each pass takes buttons
 * from the devices or the replay, updates, draws and presents. The game's state lives in
 * GameContext, while MainLoopState carries the counters and the optional recorder or replay
 * between passes.
 */
#include "core/main_loop.h"

#include <cinttypes>
#include <cstdio>

#include "audio/bgm.h"
#include "core/game_assets.h"
#include "core/game_context.h"
#include "core/run_recording.h"
#include "core/screenshot.h"
#include "core/state_digest.h"
#include "input/input.h"
#include "platform/platform.h"

namespace {
// "Kelvaro　～ Omrisel.　Ver 1.00" and the full-screen question, in Shift-JIS.
constexpr char kWindowTitle[] = "Kelvaro\x81\x40\x81\x60 Omrisel.\x81\x40Ver 1.00";
constexpr char kFullScreenQuestion[] =
    "\x83\x74\x83\x8b\x83\x58\x83\x4e\x83\x8a\x81\x5b\x83\x93\x83\x82\x81\x5b\x83\x68\x82\xc5"
    "\x8b\x4e\x93\xae\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";
}  // namespace

bool StartUp(GameContext& game) {
  EnablePlatformLog(0);
  SetWindowTitle(kWindowTitle);
  SetWindowIconResource(101);
  game.initialLives = 2;
  ChangeWindowMode(1);
  ChangeWindowMode(AskYesNo("Kelvaro", kFullScreenQuestion) ? 0 : 1);
  SetScreenMode(640, 480, 32, 60);
  if (PlatformStartup() == -1) return false;

  UseGameArchive();

  // The loading screen goes straight to the visible buffer: it shows while loading goes on.
  ImageHandle loadingSheet = LoadImageFile("zelvor\\loading.tga");
  ImageHandle loadingBackground = CutSubImage(0, 0, 640, 480, loadingSheet);
  game.loadingLogo = CutSubImage(640, 0, 256, 192, loadingSheet);
  game.loadingBar = CutSubImage(640, 192, 256, 64, loadingSheet);
  // The pieces cut above are used after the sheet is gone. The background is released once loading
  // ends, the logo only in ShutDown.
  ReleaseImage(loadingSheet);
  DrawImage(0, 0, loadingBackground, 0);
  DrawImage(400, 0, game.loadingLogo, 1);
  SetBlend(kBlendAlpha, 127);
  DrawImage(390, 64, game.loadingBar, 1);
  SetBlend(kBlendNone, 255);

  game.frameCount = 0;
  // The clock serves only to draw the run's seed. The generator then restarts from that small
  // number, so storing it is enough to repeat the sequence.
  SeedRandom(GetTickMs());
  game.randomSeed = RandomInt(255);
  SeedRandom(game.randomSeed);
  game.scene = SceneTitle;
  game.whiteFade = 0;

  game.spellSheet = LoadImageFile("zelvor\\spell.tga");
  game.otherSheet = LoadImageFile("zelvor\\other.tga");
  game.zakoSheet = LoadImageFile("zelvor\\zako.tga");
  game.playerSheet = LoadImageFile("zelvor\\player.tga");

  game.CreateObjects();
  game.input->ControlSetup();
  SetDrawTarget(kDrawTargetBack);
  game.fontLarge =
      CreateFontToHandle("Georgia", 24, 8, kFontTypeAntialiasedEdge, -1, -1, 0, -1, -1);
  ReleaseImage(loadingBackground);
  game.bgm->PlayMusic(MusicTitle);
  SetSmoothScaling(1);
  return true;
}

bool RunMainLoopPass(GameContext& game, MainLoopState& loop) {
  int now = GetTickMs();
  // A window lasts at least 1000 ms and restarts from the present time: with lastSecond at 5000, a
  // pass at 6004 publishes the count and the next window runs from 6004.
  if (now >= loop.lastSecond + 1000) {
    game.framesPerSecond = loop.passesThisSecond;
    loop.passesThisSecond = 0;
    loop.lastSecond = now;
  }
  ++loop.passesThisSecond;

  if (loop.replay != nullptr) {
    // Tested before the update, so a recording of 500 passes gives exactly 500 updates and an
    // empty one gives none.
    if (loop.replayPass >= loop.replay->passes.size()) return false;
    ApplyRecordedButtons(*game.input, loop.replay->passes[loop.replayPass++]);
  } else {
    game.input->Poll();
    // Stored after the poll and before Update, so the mask holds the buttons this update will see.
    if (loop.recorder != nullptr) loop.recorder->Append(Pad0Buttons(*game.input));
  }
  game.Update();
  ++loop.updates;
  if (loop.printDigests && loop.updates % 300 == 0) PrintStateDigest(game, loop);
  game.Draw();
  PresentFrame();

  // The key is read directly, outside the recorded buttons, so it also works during a replay.
  // Comparing with the last pass gives one picture per press, however long it is held.
  bool snapshotKeyDown = IsKeyDown(kKeyP) == 1;
  if (snapshotKeyDown && !loop.snapshotKeyWasDown) TakeScreenshot();
  loop.snapshotKeyWasDown = snapshotKeyDown;

  return ProcessMessage() != -1;
}

void ShutDown(GameContext& game) {
  game.DestroyObjects();
  ReleaseImage(game.loadingLogo);
  game.loadingLogo = -1;
  PlatformShutdown();
}

void PrintStateDigest(const GameContext& game, const MainLoopState& loop) {
  std::printf("update %d digest %016" PRIx64 "\n", loop.updates, DigestGameState(game));
}

void BeginRun(GameContext& game, MainLoopState& loop) {
  if (loop.replay != nullptr) {
    game.randomSeed = loop.replay->seed;
    SeedRandom(game.randomSeed);
  }
  if (loop.recorder != nullptr) loop.recorder->Begin(game.randomSeed);
}

int RunGame(GameContext& game, MainLoopState& loop) {
  // A damaged or missing archive would otherwise show as black screens and garbage pictures;
  // it is found before anything shows, the full-screen question included.
  if (FindUnreadableAsset() != nullptr) {
    std::fprintf(stderr, "kelvaro: a file the game needs cannot be read: %s\n",
                 LastPlatformError());
    return kRunBrokenAssets;
  }
  if (!StartUp(game)) {
    std::fprintf(stderr, "kelvaro: the game cannot start: %s\n", LastPlatformError());
    return kRunNoPlatform;
  }
  BeginRun(game, loop);
  while (RunMainLoopPass(game, loop)) {
  }
  // This must come before ShutDown, which destroys the objects of the game being digested.
  if (loop.printDigests) {
    std::printf("end ");
    PrintStateDigest(game, loop);
    std::fflush(stdout);
  }
  ShutDown(game);
  return kRunEnded;
}
