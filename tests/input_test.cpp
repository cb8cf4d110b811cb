// Buttons from keyboard and joypad, with their history.
#include "input/input.h"

#include <gtest/gtest.h>

#include "platform/headless/recording_backend.h"

namespace {
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseBackend(&platform);
    input.ControlSetup();
  }
  void TearDown() override { UseBackend(nullptr); }

  RecordingBackend platform;
  Input input;
};

struct Binding {
  int button;
  int key;
  int padBits;
};
// Stick bits 1, 2, 4, 8; pad button k is 16 << k.
constexpr Binding kBindings[] = {
    {ButtonDown, kKeyDown, 1}, {ButtonLeft, kKeyLeft, 2},        {ButtonRight, kKeyRight, 4},
    {ButtonUp, kKeyUp, 8},     {ButtonFocus, kKeyLeftShift, 32}, {ButtonPause, kKeyEscape, 4096},
};
}  // namespace

TEST_F(InputTest, HeldThreePassesThenReleasedByKeyOrByPad) {
  for (const Binding& binding : kBindings) {
    for (bool byPad : {false, true}) {
      SCOPED_TRACE(testing::Message() << "button " << binding.button << (byPad ? " pad" : " key"));
      for (int pass = 1; pass <= 3; ++pass) {
        if (byPad)
          platform.padBits[0] = binding.padBits;
        else
          platform.PressKey(binding.key, true);
        input.Poll();
        EXPECT_TRUE(input.IsHeld(binding.button));
        EXPECT_EQ(input.heldFrames[0][binding.button], pass);
        EXPECT_EQ(input.IsNewlyPressed(binding.button), pass == 1);
      }
      platform.padBits[0] = 0;
      platform.PressKey(binding.key, false);
      input.Poll();
      EXPECT_FALSE(input.pressed[0][binding.button]);
      EXPECT_TRUE(input.previous[0][binding.button]);
      EXPECT_EQ(input.heldFrames[0][binding.button], 0);
      input.Poll();
      EXPECT_FALSE(input.previous[0][binding.button]);
    }
  }
}

TEST_F(InputTest, KeyAndStickTogetherCountOnce) {
  platform.PressKey(kKeyDown, true);
  platform.padBits[0] = 1;
  input.Poll();
  input.Poll();
  EXPECT_EQ(input.heldFrames[0][ButtonDown], 2);
  // Letting go of one of the two keeps the button held, without a new press.
  platform.PressKey(kKeyDown, false);
  input.Poll();
  EXPECT_EQ(input.heldFrames[0][ButtonDown], 3);
  EXPECT_FALSE(input.IsNewlyPressed(ButtonDown));
  // Other buttons stay released: the stick's bit belongs to down alone.
  for (int button : {ButtonLeft, ButtonRight, ButtonUp, ButtonFocus, ButtonPause}) {
    EXPECT_FALSE(input.IsHeld(button)) << button;
  }
}

TEST_F(InputTest, FirstPollReportsOnlyWhatIsHeld) {
  input.Poll();
  for (int pad = 0; pad < kPads; ++pad) {
    for (int button = 0; button < kButtonsPerPad; ++button) {
      EXPECT_FALSE(input.pressed[pad][button]) << pad << "/" << button;
      EXPECT_EQ(input.heldFrames[pad][button], 0);
    }
  }

  Input fresh;
  fresh.ControlSetup();
  platform.PressKey(kKeyLeftShift, true);
  fresh.Poll();
  EXPECT_TRUE(fresh.IsNewlyPressed(ButtonFocus));
  EXPECT_FALSE(fresh.IsNewlyPressed(ButtonPause));
}

TEST_F(InputTest, EachPadReadsItsOwnJoypad) {
  platform.padBits[2] = 4;  // the third joypad's stick to the right
  input.Poll();
  EXPECT_FALSE(input.IsHeld(ButtonRight));
  // Unbound buttons match any bit of their own pad and nothing of another pad.
  EXPECT_TRUE(input.pressed[2][ButtonRight]);
  EXPECT_FALSE(input.pressed[1][ButtonRight]);
}

// A button held when a screen opens steps no cursor there until it is let go, whether the
// buttons come from the devices or from a recording; the other buttons step as ever.
TEST_F(InputTest, AButtonHeldWhenAScreenOpensStepsNoCursorUntilReleased) {
  for (bool recorded : {false, true}) {
    SCOPED_TRACE(recorded ? "recorded" : "devices");
    auto hold = [&](bool held) {
      if (recorded) {
        input.SetHeld(0, ButtonDown, held);
        input.SetHeld(0, ButtonUp, false);
      } else {
        platform.PressKey(kKeyDown, held);
        input.Poll();
      }
    };
    for (int pass = 0; pass < 30; ++pass) hold(true);
    input.HoldBackHeldButtons();
    for (int pass = 0; pass < 60; ++pass) {
      hold(true);
      EXPECT_FALSE(input.StepsCursor(ButtonDown)) << pass;
    }
    EXPECT_TRUE(input.IsHeld(ButtonDown));  // still a held button for everything else
    hold(false);
    EXPECT_FALSE(input.StepsCursor(ButtonDown));
    hold(true);
    EXPECT_TRUE(input.StepsCursor(ButtonDown));
    hold(false);
  }
}
