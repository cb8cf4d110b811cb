// The replay shelf and the viewer with figures a player would notice (a printing program):
//   - a whole fight kept as it is played (a player at the top of the field who always
//     continues), then copied 1,000 times into a shelf of marked runs;
//   - the time to open that shelf at start: from its index, and rebuilt from the 1,000 files
//     when the index is gone; and the list's first picture;
//   - the time of every ten-second jump of the viewer over the whole fight, back and forward;
//     the worst is the figure (a jump back simulates the run again from its start).
// Run from the build's run folder so the game finds its assets.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/main_loop.h"
#include "game/game_context.h"
#include "menus/replay_list.h"
#include "platform/headless/recording_backend.h"
#include "replay/replay_keeper.h"
#include "replay/replay_viewer.h"

namespace {
double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}
}  // namespace

int main() {
  std::string folder = (std::filesystem::temp_directory_path() / "kelvaro_shelf_XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return 1;
  std::string replays = folder + "/replays";

  RecordingBackend platform;
  platform.recording = false;
  platform.clockFollowsPresents = true;
  UseBackend(&platform);
  gGame = GameContext{};
  gGame.profile.replays.SetFolder(replays.c_str());
  gGame.profile.replays.Open(stderr);
  if (!StartUp(gGame)) return 1;
  ReplayKeeper keeper;
  keeper.Use(&gGame.profile.replays, "bench", 0, 0);
  MainLoopState loop;
  loop.keeper = &keeper;
  BeginRun(gGame, loop);
  // A whole fight: up at the top where every item comes, every continue taken.
  bool begun = false;
  for (int pass = 0; pass < 60 * 60 * 30; ++pass) {
    platform.PressKey(kKeyUp, gGame.scene == ScenePlay);
    bool press = pass % 2 == 0 && gGame.scene != ScenePlay;
    platform.PressKey(kKeyLeftShift, press);
    RunMainLoopPass(gGame, loop);
    if (gGame.InAGame()) begun = true;
    if (begun && gGame.scene == SceneTitle) break;
  }
  if (gGame.profile.replays.count() != 1) {
    std::printf("no whole fight was kept\n");
    return 1;
  }
  ShelfEntry fight = gGame.profile.replays.entry(0);
  std::printf("whole fight kept: %u updates (%.1f s), %d continues, end %d\n", fight.passes,
              fight.passes / 60.0, fight.tally.continues, static_cast<int>(fight.tally.end));
  char path[4096];
  gGame.profile.replays.PathOf(0, path, sizeof path);
  std::string runPath = path;

  // The jumps, over the whole fight as the window's viewer does them.
  ReplayViewer viewer;
  viewer.Reserve(60 * 60 * 60);
  loop.viewer = &viewer;
  loop.keeper = nullptr;
  gGame.replayList->Open(gGame, SceneTitle);
  viewer.Watch(gGame, loop, runPath.c_str());
  double worstBack = 0, worstForward = 0;
  size_t worstBackFrom = 0;
  for (size_t at = ReplayViewer::kJumpUpdates; at <= fight.passes; at += ReplayViewer::kJumpUpdates) {
    auto start = std::chrono::steady_clock::now();
    viewer.JumpTo(gGame, loop, at);
    worstForward = std::max(worstForward, MillisecondsSince(start));
    start = std::chrono::steady_clock::now();
    viewer.JumpTo(gGame, loop, at - ReplayViewer::kJumpUpdates);
    double back = MillisecondsSince(start);
    if (back > worstBack) {
      worstBack = back;
      worstBackFrom = at;
    }
    viewer.JumpTo(gGame, loop, at);
  }
  std::printf("ten-second jumps over the whole fight: worst back %.1f ms (from update %zu), "
              "worst forward %.1f ms\n",
              worstBack, worstBackFrom, worstForward);
  viewer.Leave(gGame, loop);

  // A thousand marked runs.
  std::filesystem::remove(replays + "/index.txt");
  for (int i = 0; i < 1000; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/%010d-%03d.kept.krec", 1600000000 + i, 0);
    std::filesystem::copy_file(runPath, replays + name);
  }
  std::filesystem::remove(runPath);
  ReplayShelf shelf;
  shelf.SetFolder(replays.c_str());
  shelf.Open(stderr);
  std::printf("1000 runs, no index: opened in %.1f ms (%d runs read from their files)\n",
              static_cast<double>(shelf.openMicros) / 1000.0, shelf.runsRead);
  shelf.Open(stderr);
  std::printf("1000 runs, from the index: opened in %.1f ms (%d runs read)\n",
              static_cast<double>(shelf.openMicros) / 1000.0, shelf.runsRead);
  gGame.profile.replays = std::move(shelf);
  auto start = std::chrono::steady_clock::now();
  gGame.replayList->Open(gGame, SceneTitle);
  gGame.Draw();
  std::printf("the list of 1000 opened and drawn in %.2f ms\n", MillisecondsSince(start));

  ShutDown(gGame);
  UseBackend(nullptr);
  std::filesystem::remove_all(folder);
  return 0;
}
