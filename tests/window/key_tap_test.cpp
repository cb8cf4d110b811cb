// A key pressed and released between two polls of the window's messages still counts as held
// for the one pass that follows.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/window/sdl_fixture.h"

namespace {
using KeyTapTest = SdlFixture;

// SDL_PushEvent only queues the event and leaves SDL's own keyboard state array alone, so the key
// can be noticed only by handling events. The ASSERT needs a void function and, on failure, leaves
// this helper but not the calling test.
void PushKey(SDL_Scancode key, Uint32 type) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = key;
  event.key.keysym.sym = SDL_GetKeyFromScancode(key);
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}
}  // namespace

TEST_F(KeyTapTest, ATapBetweenTwoPollsIsHeldForOnePass) {
  struct Key {
    int scanCode;
    SDL_Scancode sdl;
  };
  const Key keys[] = {{kKeyP, SDL_SCANCODE_P},           {kKeyLeftShift, SDL_SCANCODE_LSHIFT},
                      {kKeyEscape, SDL_SCANCODE_ESCAPE}, {kKeyUp, SDL_SCANCODE_UP},
                      {kKeyDown, SDL_SCANCODE_DOWN},     {kKeyLeft, SDL_SCANCODE_LEFT},
                      {kKeyRight, SDL_SCANCODE_RIGHT}};
  for (const Key& key : keys) {
    SCOPED_TRACE(key.scanCode);
    ProcessMessage();
    ASSERT_EQ(IsKeyDown(key.scanCode), 0);
    PushKey(key.sdl, SDL_KEYDOWN);
    // Both events are queued before the next poll, so the key's last state is already released
    // when they are handled.
    PushKey(key.sdl, SDL_KEYUP);
    ProcessMessage();
    EXPECT_EQ(IsKeyDown(key.scanCode), 1) << "the pass after the tap";
    // A second read without a poll between shows that reading does not use up the tap.
    EXPECT_EQ(IsKeyDown(key.scanCode), 1) << "every read in that pass";
    // No new event is queued here, so the poll itself has to end the tap.
    ProcessMessage();
    EXPECT_EQ(IsKeyDown(key.scanCode), 0) << "the pass after that";
  }
}
