// Motor powers, the LED, and the serial-port and skip instructions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace vornik {
namespace {

// Power codes: 0 to 7 forward, 8 hard stop, 9 to 15 for -7 to -1.
constexpr uint8_t Code(int power) { return static_cast<uint8_t>(power & 15); }

struct MotorCase {
  std::vector<std::string> program;
  uint8_t right, left;
};

void CheckMotorCases(const std::vector<MotorCase>& cases) {
  for (const MotorCase& c : cases) {
    std::string trace;
    for (const std::string& line : c.program) trace += line + "; ";
    SCOPED_TRACE(trace);
    MachineState state;
    state.registers[kRegZ] = 0x0D;
    EXPECT_EQ(test::Run(state, test::Assemble(c.program)).stop, kStopBadOpcode);
    EXPECT_EQ(state.rightPower, c.right);
    EXPECT_EQ(state.leftPower, c.left);
    EXPECT_EQ(state.registers[kRegZ], 0x0D);
  }
}

TEST(RobotIoTest, MtrStoresBothCodes) {
  CheckMotorCases({
      {{"mtr 3 -4"}, 3, Code(-4)},
      {{"mtr 8 8"}, kHardStop, kHardStop},
      {{"mtr 8 -7"}, kHardStop, Code(-7)},
      {{"mtr -1 7"}, Code(-1), 7},
      {{"mtr 5 5", "mtr 0 0"}, 0, 0},
  });
}

// Each side adds its signed delta by itself and saturates at 7 and -7; a
// hard stop stays; a delta nibble of 8 counts as -8.
TEST(RobotIoTest, AddmtrSaturates) {
  CheckMotorCases({
      {{"mtr 5 5", "addmtr 5 5"}, 7, 7},
      {{"mtr -7 -7", "addmtr -7 -7"}, Code(-7), Code(-7)},
      {{"mtr -7 -2", "addmtr 0 3"}, Code(-7), 1},
      {{"mtr 0 2", "addmtr -1 -3"}, Code(-1), Code(-1)},
      {{"mtr 7 -1", "addmtr 7 -7"}, 7, Code(-7)},
      {{"mtr 4 -4", "addmtr -4 4"}, 0, 0},
      {{"mtr -3 6", "addmtr 7 -7"}, 4, Code(-1)},
      {{"mtr 0 3", "addmtr 8 8"}, kHardStop, Code(-5)},
      {{"mtr 7 -1", "addmtr 8 8"}, Code(-1), Code(-7)},
      {{"mtr 8 8", "addmtr 1 -1"}, kHardStop, kHardStop},
      {{"mtr 8 2", "addmtr 8 8", "addmtr 7 0"}, kHardStop, Code(-6)},
      {{"mtr 1 1", "addmtr 1 0", "addmtr 1 0", "addmtr 7 0"}, 7, 1},
  });
}

// Full reverse plus -8 saturates at -7 like every other sum below -7, rather
// than wrapping round to forward power 1.
TEST(RobotIoTest, AddmtrMinusEightOnFullReverseStaysFullReverse) {
  CheckMotorCases({{{"mtr -7 -7", "addmtr 8 8"}, Code(-7), Code(-7)}});
}

TEST(RobotIoTest, MtrldAndMtrstMoveCodesThroughR1AndR2) {
  MachineState state;
  EXPECT_EQ(test::Run(state, test::Assemble({"mtr 3 -4", "mtrld"})).stop, kStopBadOpcode);
  EXPECT_EQ(state.registers[kRegR1], 12);
  EXPECT_EQ(state.registers[kRegR2], 3);

  // mtrst keeps the low nibbles, so 0x18 gives the hard stop.
  const std::vector<std::array<uint8_t, 4>> cases = {
      {0x2C, 0x13, 12, 3}, {0x18, 0x18, kHardStop, kHardStop}, {0xF0, 0x07, 0, 7}};
  for (const auto& [r1, r2, left, right] : cases) {
    SCOPED_TRACE(std::to_string(r1) + ", " + std::to_string(r2));
    MachineState stored;
    stored.registers = {1, 2, r1, r2, 5, 6, 0x0D};
    ASSERT_EQ(StepMachine(stored, test::Assemble({"mtrst"})), 0);
    EXPECT_EQ(stored.leftPower, left);
    EXPECT_EQ(stored.rightPower, right);
    EXPECT_EQ(stored.registers, (std::array<uint8_t, 7>{1, 2, r1, r2, 5, 6, 0x0D}));
  }
}

TEST(RobotIoTest, LedOnAndOff) {
  MachineState state;
  const ProgramMemory memory = test::Assemble({"ledon", "ledoff", "ledon now"});
  ASSERT_EQ(StepMachine(state, memory), 0);
  EXPECT_EQ(state.ledOff, 0);
  ASSERT_EQ(StepMachine(state, memory), 0);
  EXPECT_EQ(state.ledOff, 1);
  ASSERT_EQ(StepMachine(state, memory), 0);
  EXPECT_EQ(state.ledOff, 0);
}

// The serial port is connected to nothing: send and receive only advance.
TEST(RobotIoTest, UartsAndUartrOnlyAdvance) {
  for (const std::string line : {"uarts a", "uarts i", "uartr b", "uartr z", "uartr r4"}) {
    SCOPED_TRACE(line);
    MachineState state;
    test::Restore(test::BusySnapshot(), state);
    test::Snapshot expected = test::BusySnapshot();
    expected.pc = 2;
    ASSERT_EQ(StepMachine(state, test::Assemble({line})), 0);
    EXPECT_EQ(test::TakeSnapshot(state), expected);
  }
}

TEST(RobotIoTest, SkpuartSkipsTheNextWord) {
  MachineState state;
  EXPECT_EQ(test::Run(state, test::Assemble({"skpuart", "seta 1", "setb 2"})).stop,
            kStopBadOpcode);
  EXPECT_EQ(state.registers[kRegA], 0);
  EXPECT_EQ(state.registers[kRegB], 2);
}

// skpuart as the last possible word (byte 252) skips the fill and wraps to 0.
TEST(RobotIoTest, SkpuartAtByte252WrapsToZero) {
  std::vector<std::string> program = {"jmp last", "adda 1"};
  program.insert(program.end(), 124, "setb 1");
  program.insert(program.end(), {"last:", "skpuart"});
  MachineState state;
  const ProgramMemory memory = test::Assemble(program);
  ASSERT_EQ(StepMachine(state, memory), 0);
  ASSERT_EQ(state.pc, 252);
  ASSERT_EQ(StepMachine(state, memory), 0);
  EXPECT_EQ(state.pc, 0);
  ASSERT_EQ(test::Run(state, memory, 2).stop, 0);  // jmp last, skpuart
  EXPECT_EQ(state.pc, 0);
  EXPECT_EQ(state.registers[kRegA], 0);
}

}  // namespace
}  // namespace vornik
