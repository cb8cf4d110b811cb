// Short recorded runs kept with the suite, each replayed headless against the state digests it
// printed when it was made: any change to how the game plays shows up here.
//
// The recordings are made by the scripted players below. After a deliberate change to the
// game's behaviour, make them again and review the difference:
//   KELVARO_WRITE_RECORDINGS=1 ../tests/kelvaro_tests --gtest_filter='Kept/RecordedRuns.*'
//   (from the run folder; the instances are named Kept/..., which 'RecordedRuns*' misses)
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "boss/boss.h"
#include "game/game_context.h"
#include "platform/headless/recording_backend.h"
#include "player/player.h"
#include "replay/files/run_recording.h"
#include "replay/state_digest.h"

// The drive that holds the source tree where a path alone does not say it (Windows under Wine,
// whose other tests may leave another drive current).
#ifndef KELVARO_SOURCE_DRIVE
#define KELVARO_SOURCE_DRIVE ""
#endif

namespace {
std::string RecordingPath(const std::string& name, const char* extension) {
  return std::string(KELVARO_SOURCE_DRIVE KELVARO_SOURCE_DIR) + "/tests/recordings/" + name +
         extension;
}

// What happened during a run, as far as the scenario needs to know.
struct RunEvents {
  int deaths = 0, continues = 0, captures = 0, pauses = 0, restarts = 0;
};

void Observe(const GameContext& game, SceneId before, int livesBefore, int spellBefore,
             RunEvents& events) {
  if (before == ScenePlay && game.lives < livesBefore) ++events.deaths;
  if (before == SceneContinue && game.scene == ScenePlay) ++events.continues;
  if (before == ScenePlay && game.scene == ScenePause) ++events.pauses;
  if (before == ScenePause && game.scene == ScenePlay && game.frameCount <= 1) ++events.restarts;
  if (spellBefore != 0 && game.boss->spellNumber == 0 && game.boss->hitPoints <= 1) {
    ++events.captures;
  }
}

using Script = std::function<bool(RecordingBackend&, const GameContext&, int pass)>;

// One headless game: keys from `script` (recording) or from `replay`. Returns the digests
// every 300 updates and at the end.
std::vector<uint64_t> Play(const Script& script, const RunRecording* replay, RunRecorder* recorder,
                           RunEvents& events) {
  RecordingBackend platform;
  platform.recording = false;
  platform.clockFollowsPresents = true;
  UseBackend(&platform);
  gGame = GameContext{};
  EXPECT_TRUE(StartUp(gGame));
  MainLoopState loop;
  loop.replay = replay;
  loop.recorder = recorder;
  BeginRun(gGame, loop);
  std::vector<uint64_t> digests;
  for (int pass = 0; pass < 60 * 60 * 5; ++pass) {
    if (replay == nullptr && !script(platform, gGame, pass)) break;
    SceneId before = gGame.scene;
    int lives = gGame.lives, spell = gGame.boss->spellNumber;
    if (!RunMainLoopPass(gGame, loop)) break;
    Observe(gGame, before, lives, spell, events);
    if (loop.updates % 300 == 0) digests.push_back(DigestGameState(gGame));
  }
  EndRun(gGame, loop);
  EXPECT_EQ(loop.outcome, RunOutcome::Ended);
  digests.push_back(DigestGameState(gGame));
  ShutDown(gGame);
  UseBackend(nullptr);
  return digests;
}

void ReleaseAll(RecordingBackend& platform) {
  for (int key : {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyLeftShift, kKeyEscape}) {
    platform.PressKey(key, false);
  }
}

// Steers toward (x, y) with the arrows.
void SteerTo(RecordingBackend& platform, const Player& player, float x, float y) {
  platform.PressKey(kKeyLeft, player.x > x + 3);
  platform.PressKey(kKeyRight, player.x < x - 3);
  platform.PressKey(kKeyUp, player.y > y + 3);
  platform.PressKey(kKeyDown, player.y < y - 3);
}

// Walks into the boss until the last life is gone, then takes the continue and plays on.
bool DeathAndContinue(RecordingBackend& platform, const GameContext& game, int pass) {
  static int continuedAt = -1;
  if (pass == 0) continuedAt = -1;
  ReleaseAll(platform);
  if (game.scene == SceneTitle) {
    platform.PressKey(kKeyLeftShift, pass % 2 == 0);
    return pass < 10;
  }
  if (game.scene == SceneContinue) {
    platform.PressKey(kKeyLeftShift, pass % 2 == 0);
    if (continuedAt < 0) continuedAt = pass;
    return true;
  }
  if (continuedAt >= 0 && pass > continuedAt + 120) return false;
  if (game.boss->active) SteerTo(platform, *game.player, game.boss->x, game.boss->y);
  return true;
}

// Stands at the top of the field, where every item flies in, until the first spell is captured.
bool CapturedSpell(RecordingBackend& platform, const GameContext& game, int pass) {
  ReleaseAll(platform);
  if (game.scene == SceneTitle) {
    platform.PressKey(kKeyLeftShift, pass < 2);
    return pass < 10;
  }
  if (game.boss->active && game.boss->attackIndex >= 1 && game.boss->attackFrame > 60) return false;
  platform.PressKey(kKeyUp, true);
  platform.PressKey(kKeyLeft, pass % 200 < 50);
  platform.PressKey(kKeyRight, pass % 200 >= 100 && pass % 200 < 150);
  return true;
}

// Plays a little, pauses and resumes, plays on, pauses and restarts, plays a little more.
bool PauseAndRestart(RecordingBackend& platform, const GameContext&, int pass) {
  ReleaseAll(platform);
  constexpr int kEnd = 1300;
  // Every press is held for a few passes and followed by a release.
  auto holdAt = [pass](int start) { return pass >= start && pass < start + 3; };
  if (holdAt(2)) platform.PressKey(kKeyLeftShift, true);  // start
  if (pass > 20 && pass < 400) {
    platform.PressKey(kKeyLeft, pass % 160 < 60);
    platform.PressKey(kKeyRight, pass % 160 >= 80 && pass % 160 < 140);
    platform.PressKey(kKeyLeftShift, pass % 90 < 30);
  }
  if (holdAt(400)) platform.PressKey(kKeyEscape, true);  // pause
  if (holdAt(430)) platform.PressKey(kKeyDown, true);
  if (holdAt(450)) platform.PressKey(kKeyEscape, true);  // resume with the pause key
  if (pass > 470 && pass < 800) platform.PressKey(kKeyUp, pass % 100 < 40);
  if (holdAt(800)) platform.PressKey(kKeyEscape, true);  // pause again
  if (holdAt(820)) platform.PressKey(kKeyDown, true);    // "最初からやり直す"
  if (holdAt(840)) platform.PressKey(kKeyLeftShift, true);
  if (pass > 860) platform.PressKey(kKeyRight, pass % 120 < 50);
  return pass < kEnd;
}

struct Scenario {
  const char* name;
  Script script;
  std::function<void(const RunEvents&)> expect;
};
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

const Scenario kScenarios[] = {
    {"death_and_continue", DeathAndContinue,
     [](const RunEvents& e) {
       EXPECT_EQ(e.deaths, 3);
       EXPECT_EQ(e.continues, 1);
     }},
    {"captured_spell", CapturedSpell, [](const RunEvents& e) { EXPECT_GE(e.captures, 1); }},
    {"pause_and_restart", PauseAndRestart,
     [](const RunEvents& e) {
       EXPECT_EQ(e.pauses, 2);
       EXPECT_EQ(e.restarts, 1);
     }},
};

void WriteDigests(const std::string& path, const std::vector<uint64_t>& digests) {
  std::ofstream out(path);
  for (uint64_t digest : digests) {
    char line[32];
    std::snprintf(line, sizeof line, "%016" PRIx64 "\n", digest);
    out << line;
  }
}

std::vector<uint64_t> ReadDigests(const std::string& path) {
  std::vector<uint64_t> digests;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) digests.push_back(std::strtoull(line.c_str(), nullptr, 16));
  return digests;
}
}  // namespace

class RecordedRuns : public ::testing::TestWithParam<Scenario> {};

TEST_P(RecordedRuns, ReplayMatchesItsDigests) {
  const Scenario& scenario = GetParam();
  std::string recordingPath = RecordingPath(scenario.name, ".rec");
  std::string digestPath = RecordingPath(scenario.name, ".digests");
  if (std::getenv("KELVARO_WRITE_RECORDINGS") != nullptr) {
    RunRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(recordingPath.c_str(), error)) << error;
    RunEvents events;
    std::vector<uint64_t> digests = Play(scenario.script, nullptr, &recorder, events);
    scenario.expect(events);
    WriteDigests(digestPath, digests);
  }

  RunRecording recording;
  std::string error;
  ASSERT_TRUE(LoadRunRecording(recordingPath.c_str(), recording, error)) << error;
  std::vector<uint64_t> expected = ReadDigests(digestPath);
  ASSERT_GE(expected.size(), 2u);
  RunEvents events;
  std::vector<uint64_t> replayed = Play({}, &recording, nullptr, events);
  scenario.expect(events);
  EXPECT_EQ(replayed, expected);
}

INSTANTIATE_TEST_SUITE_P(Kept, RecordedRuns, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& param) {
                           return std::string(param.param.name);
                         });
