// Jumps, calls and returns, and the branches on compare results, the switch
// and the obstacle flags.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace vornik {
namespace {

TEST(BranchesTest, JumpGoesToItsLabel) {
  MachineState state;
  const ProgramMemory memory = test::Assemble({"jmp over", "seta 1", "over:", "setb 2"});
  EXPECT_EQ(test::Run(state, memory).stop, kStopBadOpcode);
  EXPECT_EQ(state.registers[kRegA], 0);
  EXPECT_EQ(state.registers[kRegB], 2);
}

// Calls nest four deep and return in reverse order; loops are not touched.
TEST(BranchesTest, CallsAndReturnsUseTheReturnStack) {
  MachineState state;
  state.loopDepth = 1;
  state.loopCounters[0] = 9;
  const ProgramMemory memory = test::Assemble({
      "call s1", "err",                     // words 0, 1
      "s1:", "call s2", "adda 1", "ret",    // 2 to 4
      "s2:", "call s3", "adda 1", "ret",    // 5 to 7
      "s3:", "call s4", "adda 1", "ret",    // 8 to 10
      "s4:", "seta 0x10", "ret",            // 11, 12
  });
  ASSERT_EQ(test::Run(state, memory, 5).stop, 0);
  EXPECT_EQ(state.callDepth, 4);
  EXPECT_EQ(state.returnStack, (std::array<uint8_t, 4>{2, 6, 12, 18}));
  EXPECT_EQ(test::Run(state, memory).stop, kStopErr);
  EXPECT_EQ(state.pc, 2);
  EXPECT_EQ(state.callDepth, 0);
  EXPECT_EQ(state.registers[kRegA], 0x13);
  EXPECT_EQ(state.loopDepth, 1);
  EXPECT_EQ(state.loopCounters[0], 9);
}

// Bit 7 selects the variant; the target is (operand AND 0x7F) x 2.
TEST(BranchesTest, TargetIgnoresTheVariantBit) {
  const std::vector<std::pair<uint16_t, int>> cases = {
      {0x0C05, 10}, {0x0C7F, 254}, {0x0C85, 10}, {0x0E85, 10}, {0x0FFF, 254},
      {0x1285, 10}, {0x1583, 6}};
  for (const auto& [word, target] : cases) {
    SCOPED_TRACE(word);
    MachineState state;
    state.registers[kRegZ] = kZLeft;  // bne, blt and bsel are taken
    state.switchReleased = 1;    // bbtn is taken
    ASSERT_EQ(StepMachine(state, test::FromWords({word})), 0);
    EXPECT_EQ(state.pc, target);
  }
}

struct BranchCase {
  std::vector<std::string> setup;
  std::string branch;
  bool taken;
};

void CheckBranches(const std::vector<BranchCase>& cases, uint8_t switchReleased,
                   uint32_t obstacleFlags) {
  for (const BranchCase& c : cases) {
    std::string trace;
    for (const std::string& line : c.setup) trace += line + "; ";
    SCOPED_TRACE(trace + c.branch);
    MachineState state;
    state.switchReleased = switchReleased;
    state.obstacleFlags = obstacleFlags;
    EXPECT_EQ(test::BranchTaken(state, c.setup, c.branch), c.taken);
  }
}

// beq: Z AND 6 = 2; bne: 0 or 4; bgt: 4; blt: 0.
TEST(BranchesTest, CompareBranchesTestBitsOneAndTwo) {
  const std::vector<std::string> equal = {"seta 200", "cmpa 200"};
  const std::vector<std::string> greater = {"seta 200", "cmpa 100"};
  const std::vector<std::string> less = {"seta 200", "cmpa 255"};
  const std::vector<std::string> movedZero = {"move a b"};     // Z = 1
  const std::vector<std::string> movedValue = {"seta 3", "move b a"};  // Z = 0
  CheckBranches({
      {equal, "beq", true}, {equal, "bne", false}, {equal, "bgt", false}, {equal, "blt", false},
      {greater, "beq", false}, {greater, "bne", true}, {greater, "bgt", true},
      {greater, "blt", false},
      {less, "beq", false}, {less, "bne", true}, {less, "bgt", false}, {less, "blt", true},
      {movedZero, "beq", false}, {movedZero, "bne", true}, {movedZero, "bgt", false},
      {movedZero, "blt", true},
      {movedValue, "beq", false}, {movedValue, "bne", true}, {movedValue, "blt", true},
      {{"seta 0"}, "beq", true}, {{"seta 1"}, "bne", true},
  }, 1, 0);
}

// An equal compare and then a sens that finds an obstacle on the right leave
// Z = 6, for which no compare branch is taken.
TEST(BranchesTest, CompareBranchesAfterSensOfTheRightObstacle) {
  const std::vector<std::string> setup = {"cmpa 0", "sens 0 0"};
  CheckBranches({{setup, "beq", false}, {setup, "bne", false}, {setup, "bgt", false},
                 {setup, "blt", false}},
                1, kObstacleRight);
  // A greater compare followed by a sens that finds nothing looks like less.
  CheckBranches({{{"seta 1", "cmpa 0", "sens 0 0"}, "blt", true}}, 1, 0);
}

TEST(BranchesTest, SwitchBranchesReadTheSwitch) {
  CheckBranches({{{}, "bbtp", false}, {{}, "bbtn", true}}, 1, 0);
  CheckBranches({{{}, "bbtp", true}, {{}, "bbtn", false}}, 0, 0);
}

TEST(BranchesTest, SwitchChangeIsSeenByTheNextBranch) {
  MachineState state;
  const ProgramMemory memory = test::Assemble({"top:", "bbtn top", "err"});
  ASSERT_EQ(test::Run(state, memory, 3).stop, 0);
  EXPECT_EQ(state.pc, 0);
  state.switchReleased = 0;
  EXPECT_EQ(test::Run(state, memory).stop, kStopErr);
}

struct ObstacleCase {
  uint32_t flags;
  std::vector<std::string> setup;  // after "sens 0 0"
  std::string branch;
  bool taken;
};

// The obstacle branches test Z bits 2 and 3 as the last sens left them.
TEST(BranchesTest, ObstacleBranchesTestWhatSensSampled) {
  const std::vector<ObstacleCase> cases = {
      {3, {}, "bsef", true}, {3, {}, "bsne", false}, {3, {}, "bser", false},
      {3, {}, "bsel", false},
      {1, {}, "bser", true}, {1, {}, "bsne", false}, {1, {}, "bsef", false},
      {1, {}, "bsel", false},
      {2, {}, "bsel", true}, {2, {}, "bser", false},
      {0, {}, "bsne", true}, {0, {}, "bsef", false}, {0, {}, "bser", false},
      {0, {}, "bsel", false},
      // A whole-Z write after the sens replaces the sampled bits.
      {2, {"seta 1"}, "bsel", false}, {2, {"seta 1"}, "bsne", true},
      {3, {"seta 9", "cmpa 1"}, "bser", true},
      // Flags other than bits 0 and 1 are not sampled.
      {0xFFFFFFFC, {}, "bsne", true},
  };
  for (const ObstacleCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags) + " " + c.branch);
    MachineState state;
    state.obstacleFlags = c.flags;
    std::vector<std::string> setup = {"sens 0 0"};
    setup.insert(setup.end(), c.setup.begin(), c.setup.end());
    EXPECT_EQ(test::BranchTaken(state, setup, c.branch), c.taken);
  }
}

TEST(BranchesTest, SensSetsOnlyBitsTwoAndThree) {
  const std::vector<std::pair<uint32_t, uint8_t>> cases = {
      {0, 0xF3}, {kObstacleRight, 0xF7}, {kObstacleLeft, 0xFB}, {3, 0xFF}};
  for (const auto& [flags, z] : cases) {
    SCOPED_TRACE(flags);
    MachineState state;
    state.registers[kRegZ] = 0xFF;
    state.obstacleFlags = flags;
    ASSERT_EQ(StepMachine(state, test::Assemble({"sens 15 15"})), 0);
    EXPECT_EQ(state.registers[kRegZ], z);
    state.registers[kRegZ] = 0xF3;
    state.pc = 0;
    ASSERT_EQ(StepMachine(state, test::Assemble({"sens -7 8"})), 0);
    EXPECT_EQ(state.registers[kRegZ], z);
  }
}

// An input change after a sens shows only at the next sens.
TEST(BranchesTest, ObstacleChangeShowsAtTheNextSens) {
  MachineState state;
  state.obstacleFlags = 3;
  const ProgramMemory memory =
      test::Assemble({"sens 0 0", "bsef both", "err", "both:", "sens 0 0", "bsne none", "err",
                      "none:", "setb 1", "err"});
  ASSERT_EQ(StepMachine(state, memory), 0);
  state.obstacleFlags = 0;
  ASSERT_EQ(StepMachine(state, memory), 0);
  EXPECT_EQ(state.pc, 6);
  EXPECT_EQ(test::Run(state, memory).stop, kStopErr);
  EXPECT_EQ(state.registers[kRegB], 1);
}

}  // namespace
}  // namespace vornik
