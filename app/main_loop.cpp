#include "app/main_loop.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "app/build_identity.h"
#include "app/game_assets.h"
#include "app/screenshot.h"
#include "app/stop_request.h"
#include "audio/bgm.h"
#include "core/texts.h"
#include "game/game_context.h"
#include "input/input.h"
#include "menus/key_hints.h"
#include "menus/menu.h"
#include "menus/options.h"
#include "menus/replay_list.h"
#include "platform/platform.h"
#include "practice/practice.h"
#include "profile/apply_settings.h"
#include "replay/files/run_recording.h"
#include "replay/replay_keeper.h"
#include "replay/replay_viewer.h"
#include "replay/state_digest.h"

namespace {
// "Kelvaro　～ Omrisel.　Ver 1.00", in Shift-JIS.
constexpr char kWindowTitle[] = "Kelvaro\x81\x40\x81\x60 Omrisel.\x81\x40Ver 1.00";

// The digest every 300 updates: stored in the recording, printed, checked against the replay.
// False when the run ends here: the replay differs, or standard output is closed.
bool CheckPoint(const GameContext& game, MainLoopState& loop) {
  if (loop.recorder == nullptr && loop.replay == nullptr && !loop.printDigests) return true;
  uint64_t digest = DigestGameState(game);
  if (loop.recorder != nullptr) loop.recorder->StoreDigest(digest);
  bool goOn = true;
  if (loop.printDigests && !PrintStateDigest(digest, loop.updates)) {
    std::fprintf(stderr, "kelvaro: standard output is closed: the run ends here\n");
    loop.printDigests = false;
    loop.stoppedBy = RunStop::OutputClosed;
    goOn = false;
  }
  if (loop.replay != nullptr) {
    size_t stored = static_cast<size_t>(loop.updates / kDigestInterval) - 1;
    if (stored < loop.replay->digests.size() && loop.replay->digests[stored] != digest) {
      loop.outcome = RunOutcome::ReplayDiffers;
      loop.differsAt = loop.updates;
      loop.recordedDigest = loop.replay->digests[stored];
      loop.replayedDigest = digest;
      goOn = false;
    }
  }
  return goOn;
}

// Before a replay: what the recording says about itself that the player should know.
void TellAboutReplay(const RunRecording& replay, const RunOrigin& here) {
  // Any bytes after the first format's header read as buttons: without this line a damaged or
  // foreign file would replay as if it had checked out.
  if (replay.version < 2) {
    std::fprintf(stderr,
                 "kelvaro: the recording is in the first format, which holds no digests: "
                 "nothing in the replay can be checked against it\n");
    return;
  }
  const RunOrigin& there = replay.origin;
  if (there.assetsSize != here.assetsSize || there.assetsHash != here.assetsHash) {
    std::fprintf(stderr,
                 "kelvaro: the recording was made with another zelvor.dat (%llu bytes, hash "
                 "%016llx; this one: %llu bytes, %016llx): the replay may part from the run\n",
                 static_cast<unsigned long long>(there.assetsSize),
                 static_cast<unsigned long long>(there.assetsHash),
                 static_cast<unsigned long long>(here.assetsSize),
                 static_cast<unsigned long long>(here.assetsHash));
  }
  if (there.build != here.build) {
    std::fprintf(stderr, "kelvaro: the recording was made by %s; this is %s\n", there.build.c_str(),
                 here.build.c_str());
  }
  if (replay.CutShort()) {
    std::fprintf(stderr,
                 "kelvaro: the recording ends after update %zu without its end marker (it was "
                 "cut short): it is replayed as far as it goes\n",
                 replay.passes.size());
  }
}

// A replay's last word, one line: whoever ran it (a person, a script) learns there whether the
// game still plays as the recording says, without reading the digests.
void TellVerdict(const MainLoopState& loop, const RunRecording& replay, bool atItsEnd) {
  if (loop.outcome == RunOutcome::ReplayDiffers) {
    std::fprintf(stderr,
                 "kelvaro: replay differs from its recording at update %d: recorded digest "
                 "%016" PRIx64 ", replayed %016" PRIx64 "\n",
                 loop.differsAt, loop.recordedDigest, loop.replayedDigest);
    return;
  }
  // The first format stores nothing to check a replay against.
  const bool checkable = replay.version >= 2;
  if (!atItsEnd) {
    const char* why = loop.stoppedBy == RunStop::WindowClosed    ? "the window was closed"
                      : loop.stoppedBy == RunStop::OutputClosed  ? "standard output was closed"
                      : loop.stoppedBy == RunStop::LeftByWatcher ? "it was left from its menu"
                                                                 : "it was asked to stop";
    size_t passed =
        std::min(static_cast<size_t>(loop.updates / kDigestInterval), replay.digests.size());
    std::fprintf(stderr, "kelvaro: replay stopped at update %d of %zu (%s): ", loop.updates,
                 replay.passes.size(), why);
    if (!checkable) {
      std::fprintf(stderr, "the recording holds nothing to check it against\n");
    } else if (passed == 0) {
      std::fprintf(stderr, "no stored digest was reached yet%s\n",
                   replay.CutShort() ? "; the recording itself is cut short" : "");
    } else {
      std::fprintf(stderr, "the %zu stored digest%s up to there matched%s\n", passed,
                   passed == 1 ? "" : "s",
                   replay.CutShort() ? "; the recording itself is cut short" : "");
    }
    return;
  }
  if (replay.CutShort()) {
    std::fprintf(stderr,
                 "kelvaro: replay cut short: %d updates, as far as the recording goes; the %zu "
                 "stored digest%s matched\n",
                 loop.updates, replay.digests.size(), replay.digests.size() == 1 ? "" : "s");
  } else if (!checkable) {
    std::fprintf(stderr,
                 "kelvaro: replay unchecked: %d updates; the recording holds nothing to check "
                 "them against\n",
                 loop.updates);
  } else {
    std::fprintf(stderr, "kelvaro: replay ok: %d updates, every stored digest matched\n",
                 loop.updates);
  }
}

// The page's line of controls follows the bindings and the device in hand.
void ShowControlsWhenChanged(const GameContext& game, MainLoopState& loop) {
  char line[sizeof loop.controlsLine];
  DescribeControlsLine(game.profile.settings, game.input->padUsedLast, line, sizeof line);
  if (std::strcmp(line, loop.controlsLine) == 0) return;
  std::memcpy(loop.controlsLine, line, sizeof line);
  ShowControlsLine(line);
}

// The full-screen question, unless the command line or the player's settings answer it.
bool StartsWindowed(const GameContext& game) {
  if (game.windowedThisRun != -1) return game.windowedThisRun == 1;
  if (game.profile.settings.display != DisplayMode::Ask)
    return game.profile.settings.display == DisplayMode::Window;
  // Asked before any setting can be changed: the English line under the game's own.
  char question[128];
  std::snprintf(question, sizeof question, "%s\n%s",
                GameText(Language::Japanese, TextFullScreenQuestion),
                GameText(Language::EnglishEverywhere, TextFullScreenQuestion));
  return !AskYesNo("Kelvaro", question);
}
}  // namespace

bool StartUp(GameContext& game) {
  EnablePlatformLog(0);
  SetWindowTitle(kWindowTitle);
  SetWindowIconResource(kProgramIconResource);
  game.initialLives = 2;
  ChangeWindowMode(1);
  ChangeWindowMode(StartsWindowed(game) ? 1 : 0);
  SetScreenMode(kCanvasWidth, kCanvasHeight, 32, 60);
  ApplyVolumes(game.profile.settings);
  if (PlatformStartup() == -1) return false;

  UseGameArchive();

  // The loading screen goes straight to the visible buffer: it shows while loading goes on.
  ImageHandle loadingSheet = LoadImageFile("zelvor\\loading.tga");
  ImageHandle loadingBackground = CutSubImage(0, 0, kCanvasWidth, kCanvasHeight, loadingSheet);
  game.loadingLogo = CutSubImage(640, 0, 256, 192, loadingSheet);
  game.loadingBar = CutSubImage(640, 192, 256, 64, loadingSheet);
  ReleaseImage(loadingSheet);
  DrawImage(0, 0, loadingBackground, 0);
  DrawImage(400, 0, game.loadingLogo, 1);
  SetBlend(kBlendAlpha, 127);
  DrawImage(390, 64, game.loadingBar, 1);
  SetBlend(kBlendNone, 255);

  game.frameCount = 0;
  SeedRandom(GetTickMs());
  game.randomSeed = RandomInt(255);
  SeedRandom(game.randomSeed);
  game.ChangeScene(SceneTitle);
  game.whiteFade = 0;

  game.spellSheet = LoadImageFile("zelvor\\spell.tga");
  game.otherSheet = LoadImageFile("zelvor\\other.tga");
  game.zakoSheet = LoadImageFile("zelvor\\zako.tga");
  game.playerSheet = LoadImageFile("zelvor\\player.tga");

  game.CreateObjects();
  game.input->ControlSetup();
  BindControls(game.profile.settings, *game.input);
  SetDrawTarget(kDrawTargetBack);
  // The menus' Japanese in the Mincho they were made with, named: with a Gothic installed too,
  // the system would pair that with Georgia instead.
  game.fontLarge = CreateFontToHandle("Georgia/IPAexMincho", 24, 8, kFontTypeAntialiasedEdge);
  ReleaseImage(loadingBackground);
  game.bgm->PlayMusic(MusicTitle);
  SetSmoothScaling(1);
  // Pictures the check kept that are loaded later (the field's, when a game begins) are let go.
  ForgetCheckedAssets();
  return true;
}

namespace {
// The list asked for a run to be watched: the viewer takes over from the next pass.
void TakeWatchRequest(GameContext& game, MainLoopState& loop) {
  ReplayList& list = *game.replayList;
  int chosen = list.watchRequest;
  list.watchRequest = -1;
  // A recorded run holds pad 0's buttons, not what a watch in the middle of it would show.
  if (loop.viewer == nullptr || loop.recorder != nullptr || loop.replay != nullptr) {
    list.noteText = TextReplayNotWhileRecorded;
    return;
  }
  char path[SaveFile::kMaxPath + 64];
  game.profile.replays.PathOf(chosen, path, sizeof path);
  if (!loop.viewer->Watch(game, loop, path)) list.noteText = TextReplayUnreadable;
}
}  // namespace

MainLoopState::MainLoopState() {
  countFrame = [](GameContext& game, RunState& run) {
    CountFrame(game, static_cast<MainLoopState&>(run));
  };
  screenshotOnPress = [](RunState& run, bool keyDown) {
    TakeScreenshotOnPress(static_cast<MainLoopState&>(run), keyDown);
  };
  stopRequested = StopRequested;
}

void TakeScreenshotOnPress(MainLoopState& loop, bool keyDown) {
  // The frame as the game drew it, before the note goes over it: no screenshot shows a note.
  char name[64];
  if (keyDown && !loop.snapshotKeyWasDown && TakeScreenshot(name, sizeof name)) {
    loop.screenshotNote.Saved(name);
  }
  loop.snapshotKeyWasDown = keyDown;
  loop.screenshotNote.Draw();
}

void CountFrame(GameContext& game, MainLoopState& loop) {
  int now = GetTickMs();
  if (now >= loop.lastSecond + 1000) {
    game.framesPerSecond = loop.passesThisSecond;
    loop.passesThisSecond = 0;
    loop.lastSecond = now;
  }
  ++loop.passesThisSecond;
}

bool RunMainLoopPass(GameContext& game, MainLoopState& loop) {
  if (loop.viewer != nullptr && loop.viewer->watching()) return loop.viewer->Frame(game, loop);
  CountFrame(game, loop);

  if (loop.replay != nullptr) {
    if (loop.replayPass >= loop.replay->passes.size()) return false;
    ApplyRecordedButtons(*game.input, loop.replay->passes[loop.replayPass++]);
  } else {
    game.input->Poll();
    if (loop.recorder != nullptr) loop.recorder->Append(Pad0Buttons(*game.input));
  }
  game.Update();
  if (loop.keeper != nullptr) loop.keeper->AfterUpdate(game, Pad0Buttons(*game.input));
  // The player's files are written between updates, the history only while no game is under way.
  game.profile.SaveWhatIsDue(!game.InAGame());
  ShowControlsWhenChanged(game, loop);
  ++loop.updates;
  if (loop.updates % kDigestInterval == 0 && !CheckPoint(game, loop)) return false;
  game.Draw();
  TakeScreenshotOnPress(loop, game.input->ScreenshotHeld());
  PresentFrame();
  if (loop.keeper != nullptr) loop.keeper->AfterDraw(game);

  if (ProcessMessage() == -1) {
    loop.stoppedBy = RunStop::WindowClosed;
    return false;
  }
  if (StopRequested()) {
    loop.stoppedBy = RunStop::StopAsked;
    return false;
  }
  if (game.replayList != nullptr && game.replayList->watchRequest >= 0) {
    TakeWatchRequest(game, loop);
  }
  return true;
}

void ShutDown(GameContext& game) {
  // What the player changed and played is kept before anything goes.
  game.profile.SaveAll();
  game.DestroyObjects();
  ReleaseImage(game.loadingLogo);
  game.loadingLogo = -1;
  PlatformShutdown();
}

bool BeginRun(GameContext& game, MainLoopState& loop) {
  RunOrigin here;
  bool keeping = loop.keeper != nullptr && loop.replay == nullptr;
  if (loop.replay != nullptr || loop.recorder != nullptr || keeping) {
    here.build = BuildIdentity();
    HashAssetFile("zelvor.dat", here.assetsSize, here.assetsHash);
  }
  if (loop.replay != nullptr) {
    game.randomSeed = loop.replay->seed;
    SeedRandom(game.randomSeed);
    TellAboutReplay(*loop.replay, here);
    loop.practiceSpell = loop.replay->practiceSpell;
    // How practices open changes the play: the replay opens them as the recorded run did,
    // whatever this player's setting says (and keeps nothing of it, below).
    game.profile.settings.practiceOpening =
        loop.replay->shortOpening ? PracticeOpening::Short : PracticeOpening::Full;
    // What changes while a recording is watched is not kept.
    game.profile.KeepNothing();
  }
  // A recording holds pad 0's buttons, not the keys a rebinding waits for.
  if (loop.replay != nullptr || loop.recorder != nullptr) game.options->rebindingAllowed = false;
  if (loop.recorder != nullptr) {
    std::string error;
    bool shortOpening = game.profile.settings.practiceOpening == PracticeOpening::Short;
    if (!loop.recorder->Begin(game.randomSeed, here, error, loop.practiceSpell, shortOpening)) {
      std::fprintf(stderr, "kelvaro: %s\n", error.c_str());
      loop.outcome = RunOutcome::RecordingFailed;
      return false;
    }
  }
  // The shelf of kept runs, once the game is known to run: a game that cannot start says that
  // alone. A keeper a test set up is left as it is.
  if (keeping && !loop.keeper->inUse()) {
    game.profile.OpenReplays(stderr);
    loop.keeper->Use(&game.profile.replays, here.build.c_str(), here.assetsSize, here.assetsHash);
  }
  if (loop.keeper != nullptr && !loop.keeper->inUse()) loop.keeper = nullptr;
  if (loop.replay != nullptr && loop.replay->Kept()) {
    StartKeptRun(game, loop.replay->start);
  } else if (loop.practiceSpell != 0) {
    game.practice->Start(game, loop.practiceSpell);
    // Begun outside any update: its kept run starts here, not after the first pass (which
    // is already an update of play).
    if (loop.keeper != nullptr) loop.keeper->BeforeFirstPass(game);
  }
  if (loop.replay != nullptr && loop.viewer != nullptr) loop.viewer->WatchGiven(game, loop);
  return true;
}

void EndRun(GameContext& game, MainLoopState& loop) {
  if (loop.viewer != nullptr) loop.viewer->EndWithTheProgram(game, loop);
  uint64_t digest = DigestGameState(game);
  const RunRecording* replay = loop.replay;
  bool atItsEnd = replay != nullptr && loop.replayPass >= replay->passes.size();
  // Whoever closes the window of a replay, stops it with a signal or leaves it from the viewer
  // stops watching: where it stood then is no run's end, and an end digest would read as one
  // that the recording's does not match.
  bool abandoned =
      replay != nullptr && !atItsEnd &&
      (loop.stoppedBy == RunStop::WindowClosed || loop.stoppedBy == RunStop::StopAsked ||
       loop.stoppedBy == RunStop::LeftByWatcher);
  if (loop.printDigests && !abandoned) {
    std::printf("end ");
    PrintStateDigest(digest, loop.updates);
  }
  if (loop.keeper != nullptr) loop.keeper->Close(game);
  if (loop.recorder != nullptr && !loop.recorder->Finish(digest)) {
    loop.outcome = RunOutcome::RecordingFailed;
  }
  if (replay == nullptr) return;
  if (loop.outcome == RunOutcome::Ended) {
    if (atItsEnd && replay->hasTrailer && replay->endDigest != digest) {
      loop.outcome = RunOutcome::ReplayDiffers;
      loop.differsAt = loop.updates;
      loop.recordedDigest = replay->endDigest;
      loop.replayedDigest = digest;
    } else if (replay->CutShort()) {
      loop.outcome = RunOutcome::ReplayCutShort;
    }
  }
  TellVerdict(loop, *replay, atItsEnd);
}

int RunGame(GameContext& game, MainLoopState& loop) {
  // A damaged or missing archive would otherwise show as black screens and garbage pictures;
  // it is found before anything shows, the full-screen question included.
  std::string reason;
  if (CheckAssetsWhilePlatformWarmsUp(reason) != nullptr) {
    std::fprintf(stderr, "kelvaro: a file the game needs cannot be read: %s\n", reason.c_str());
    return kRunBrokenAssets;
  }
  if (!StartUp(game)) {
    std::fprintf(stderr, "kelvaro: the game cannot start: %s\n", LastPlatformError());
    return kRunNoPlatform;
  }
  // From here on a signal ends the run through its end, the recording closed whole.
  CatchStopSignals();
  if (BeginRun(game, loop)) {
    while (RunMainLoopPass(game, loop)) {
    }
    EndRun(game, loop);
  }
  ShutDown(game);
  return kRunEnded;
}
