// A whole game on the recording backend: start-up in SetUp, shutdown in TearDown, and helpers
// to press buttons and run passes of the main loop.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/main_loop.h"
#include "game/game_context.h"
#include "platform/headless/recording_backend.h"

class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs between the fresh game context and start-up: where a test gives the game settings.
  virtual void BeforeStartUp() {}

  // Runs one pass of the main loop (poll, update, draw, present) with the keys as they are.
  void Pass();
  void Passes(int count);
  // Holds a key for one pass, then releases it.
  void Tap(int scanCode);
  // From the title into play, as a person does: one press of left Shift.
  void StartGame();
  // Draw calls of the last pass that show an image cut from `path` (e.g. "zelvor\\other.tga").
  int CountDrawsOf(const std::string& path) const;
  // Number of starts of the effect in slot `index` in the sound log.
  int EffectStarts(int index) const;

  RecordingBackend platform;
  GameContext& game = gGame;
  MainLoopState loop;
  bool started = false;
};
