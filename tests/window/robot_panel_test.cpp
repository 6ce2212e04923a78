// The robot panel: power texts, the LED box, the SW/LEFT/RIGHT inputs and the one-shot
// repaint after set-up.
#include <atomic>

#include "machine/machine_state.h"
#include "platform/timers.h"
#include "window/main_dialog_fixture.h"
#include "window/robot_panel.h"

namespace vornik::testing {
namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

using RobotPanelTest = MainDialogTest;

TEST(PowerTextTest, ForwardHardStopAndReverse) {
  struct Case {
    uint8_t code;
    const char* text;
  };
  for (const Case& c : {Case{0, "0"}, Case{7, "7"}, Case{8, "---"}, Case{9, "-7"}, Case{15, "-1"}}) {
    EXPECT_EQ(PowerText(c.code), c.text) << int(c.code);
  }
}

// A paint shows what the machine holds; painting leaves the dialog's own painting to follow.
TEST_F(RobotPanelTest, PaintShowsTheMachinesPowersAndLed) {
  struct Case {
    uint8_t left, right, ledOff;
    const char* leftText;
    const char* rightText;
    platform::Colour led;
  };
  const Case cases[] = {
      {7, 9, 0, "7", "-7", platform::Rgb(255, 0, 0)},
      {8, 15, 1, "---", "-1", platform::Rgb(0, 0, 0)},
      {15, 8, 0, "-1", "---", platform::Rgb(255, 0, 0)},
      {0, 0, 1, "0", "0", platform::Rgb(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.left) << " " << int(c.right) << " " << int(c.ledOff));
    machineState.leftPower.store(c.left, kRelaxed);
    machineState.rightPower.store(c.right, kRelaxed);
    machineState.ledOff.store(c.ledOff, kRelaxed);
    EXPECT_FALSE(DispatchDialogMessage(Context(), platform::kMsgPaint, 0));
    EXPECT_EQ(Text(kIdLeftPower), c.leftText);
    EXPECT_EQ(Text(kIdRightPower), c.rightText);
    EXPECT_EQ(platform::GetControlFill(Control(kIdLedBox)), c.led);
  }
}

TEST_F(RobotPanelTest, SwitchTogglesWithItsCheckMark) {
  Command(kIdSwitch);
  EXPECT_EQ(platform::GetCheck(Control(kIdSwitch)), 1);
  EXPECT_EQ(machineState.switchReleased.load(), 0);
  Command(kIdSwitch, 3);  // the notification code does not matter
  EXPECT_EQ(platform::GetCheck(Control(kIdSwitch)), 0);
  EXPECT_EQ(machineState.switchReleased.load(), 1);
  EXPECT_EQ(machineState.obstacleFlags.load(), 0u);
}

// LEFT is bit 1 and RIGHT bit 0; each button toggles its own bit and nothing else.
TEST_F(RobotPanelTest, LeftAndRightToggleTheirOwnObstacleBits) {
  struct Step {
    int press;
    uint32_t flags;
    int leftCheck, rightCheck;
  };
  const Step steps[] = {
      {kIdLeft, 2, 1, 0},
      {kIdRight, 3, 1, 1},
      {kIdLeft, 1, 0, 1},
      {kIdRight, 0, 0, 0},
  };
  for (const Step& step : steps) {
    Command(step.press);
    EXPECT_EQ(machineState.obstacleFlags.load(), step.flags);
    EXPECT_EQ(platform::GetCheck(Control(kIdLeft)), step.leftCheck);
    EXPECT_EQ(platform::GetCheck(Control(kIdRight)), step.rightCheck);
    EXPECT_EQ(platform::GetCheck(Control(kIdSwitch)), 0);
    EXPECT_EQ(machineState.switchReleased.load(), 1);
  }
}

// Set-up starts timer 3001; its tick repaints the dialog once and kills the timer. Nothing is
// dispatched before the tick, so the timer is certain to be waiting for it.
class RepaintTimerTest : public MainDialogTest {
 protected:
  void SetUp() override {
    dialog = OpenMainDialog();
    ASSERT_TRUE(platform::IsWindow(dialog));
  }
};

TEST_F(RepaintTimerTest, TheFirstTickRepaintsOnceAndEndsTheTimer) {
  ASSERT_TRUE(platform::HasTimer(dialog, kRepaintTimerId));
  machineState.leftPower.store(7, kRelaxed);
  // Everything queued before the tick is dropped, the paints of the opening among them.
  platform::Message message;
  do {
    ASSERT_TRUE(platform::GetMessage(message));
  } while (message.target != dialog || message.id != platform::kMsgTimer);
  EXPECT_EQ(message.wParam, kRepaintTimerId);
  EXPECT_TRUE(platform::DispatchMessage(message));
  EXPECT_FALSE(platform::HasTimer(dialog, kRepaintTimerId));
  EXPECT_EQ(Text(kIdLeftPower), "0");
  platform::ProcessPendingMessages();
  EXPECT_EQ(Text(kIdLeftPower), "7");
}

}  // namespace
}  // namespace vornik::testing
