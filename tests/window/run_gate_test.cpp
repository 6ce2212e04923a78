// The run gate (translated, and the editor untouched since) and what RESET resets and keeps.
#include <array>
#include <cstdint>
#include <string>

#include "machine/machine_state.h"
#include "platform/dialog_manager.h"
#include "platform/editor.h"
#include "platform/user_input.h"
#include "window/main_dialog_fixture.h"

namespace vornik::testing {
namespace {

using RunGateTest = MainDialogTest;

const int kRunButtons[] = {kIdStartPause, kIdStep, kIdReset, kIdTransfer};

struct MachineSnapshot {
  uint8_t pc, loopDepth, callDepth;
  std::array<uint8_t, 5> loopCounters;
  std::array<uint8_t, 7> registers;
  std::array<uint8_t, 4> returnStack;
  uint8_t rightPower, leftPower, ledOff, switchReleased;
  uint32_t obstacleFlags;
  bool operator==(const MachineSnapshot&) const = default;
};

MachineSnapshot Snapshot() {
  const MachineState& m = machineState;
  return {m.pc,         m.loopDepth,         m.callDepth,      m.loopCounters,         m.registers,
          m.returnStack, m.rightPower.load(), m.leftPower.load(), m.ledOff.load(), m.switchReleased.load(),
          m.obstacleFlags.load()};
}

void ExpectGateRefused(const platform::ScriptedPrompts& prompts) {
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "コードが完成していません");
  EXPECT_EQ(prompts.messages[0].title, "");
  EXPECT_EQ(prompts.messages[0].icon, platform::MessageIcon::Warning);
}

// A character typed and deleted again leaves the text as it was but the editor modified:
// RESET, STEP and START all refuse, and only translating again opens the gate.
TEST_F(RunGateTest, AnEditUndoneByHandClosesTheGate) {
  const std::string program = "seta 1\nseta 2";
  for (const int command : {kIdReset, kIdStep, kIdStartPause}) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(Translate(program));
    const MachineSnapshot before = Snapshot();
    const int end = platform::EditorTextLength(Editor());
    platform::EditorSetSel(Editor(), end, end);
    platform::EditorReplaceSel(Editor(), "x");
    platform::EditorSetSel(Editor(), end, end + 1);
    platform::EditorReplaceSel(Editor(), "");
    ASSERT_EQ(EditorText(), program);

    Command(command);
    ExpectGateRefused(prompts);
    for (const int id : kRunButtons) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(kIdTranslate));
    EXPECT_EQ(Text(kIdStartPause), "START");
    EXPECT_FALSE(Context().running);
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(LineMarks(), "B.");  // the highlight of the translation stays where it was
  }
  ASSERT_TRUE(Translate(program));
  for (const int id : kRunButtons) EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(RunGateTest, TypingIntoTheEditorClosesTheGate) {
  ASSERT_TRUE(Translate("seta 1\nseta 2"));
  platform::EditorSetSel(Editor(), 0, 0);
  platform::TypeIntoEditor(Editor(), "z");
  platform::ProcessPendingMessages();
  ASSERT_EQ(EditorText(), "zseta 1\nseta 2");

  Command(kIdStep);
  ExpectGateRefused(prompts);
  EXPECT_EQ(machineState.pc, 0);
  for (const int id : kRunButtons) EXPECT_FALSE(Enabled(id)) << id;
}

// RESET puts pc, both depths, both powers and the LED back; registers, loop counters, the
// return stack and the inputs keep their values, and the information panel is not rewritten.
TEST_F(RunGateTest, ResetRestartsTheProgramAndKeepsTheRestOfTheMachine) {
  ASSERT_TRUE(Translate("seta 200\nloop 3\ncall sub\nlend\nerr\nsub:\nledon\nmtr 3 -2\nret"));
  for (int i = 0; i < 5; ++i) Command(kIdStep);  // seta, loop, call, ledon, mtr
  Command(kIdSwitch);
  Command(kIdLeft);
  ASSERT_EQ(machineState.pc, 14);
  ASSERT_EQ(machineState.ledOff.load(), 0);
  ASSERT_EQ(Text(kIdLeftPower), "-2");
  const std::string panel = Text(kIdInfoPanel);
  MachineSnapshot expected = Snapshot();
  expected.pc = 0;
  expected.loopDepth = 0;
  expected.callDepth = 0;
  expected.rightPower = 0;
  expected.leftPower = 0;
  expected.ledOff = 1;

  Command(kIdReset);
  EXPECT_TRUE(Snapshot() == expected);
  EXPECT_EQ(machineState.registers[kRegA], 200);
  EXPECT_EQ(machineState.loopCounters[0], 3);
  EXPECT_EQ(machineState.returnStack[0], 6);
  EXPECT_EQ(machineState.switchReleased.load(), 0);
  EXPECT_EQ(machineState.obstacleFlags.load(), kObstacleLeft);
  EXPECT_EQ(Text(kIdInfoPanel), panel);
  EXPECT_EQ(Text(kIdLeftPower), "0");
  EXPECT_EQ(Text(kIdRightPower), "0");
  EXPECT_EQ(LineMarks(), "B........");
  EXPECT_TRUE(prompts.messages.empty());

  Command(kIdReset);
  EXPECT_TRUE(Snapshot() == expected);
  EXPECT_EQ(LineMarks(), "B........");
}

}  // namespace
}  // namespace vornik::testing
