// Counted loops, lend, break and ltop, and register I as the view of the
// counter slot that the next loop fills.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_fixture.h"

namespace vornik {
namespace {

// The body counts its runs in the 16-bit value A:B, so that 256 runs show.
TEST(LoopsTest, CountGivesTheNumberOfRuns) {
  const std::vector<std::pair<int, int>> cases = {{1, 1}, {2, 2}, {255, 255}, {0, 256}};
  for (const auto& [count, runs] : cases) {
    SCOPED_TRACE("loop " + std::to_string(count));
    MachineState state;
    const ProgramMemory memory = test::Assemble(
        {"loop " + std::to_string(count), "addb 1", "bne next", "adda 1", "next:", "lend"});
    const test::RunResult result = test::Run(state, memory);
    EXPECT_EQ(result.stop, kStopBadOpcode);
    EXPECT_EQ(state.registers[kRegA] * 256 + state.registers[kRegB], runs);
    EXPECT_EQ(state.loopDepth, 0);
    EXPECT_EQ(state.loopCounters[0], 0);
    EXPECT_EQ(state.pc, 10);
  }
}

TEST(LoopsTest, NestedLoopsMultiply) {
  MachineState state;
  const ProgramMemory memory = test::Assemble({"loop 3", "loop 4", "loop 5", "loop 6",
                                               "adda 1", "lend", "lend", "lend", "lend"});
  EXPECT_EQ(test::Run(state, memory).stop, kStopBadOpcode);
  EXPECT_EQ(state.registers[kRegA], 3 * 4 * 5 * 6 % 256);
  EXPECT_EQ(state.loopDepth, 0);
}

// The loop instruction runs once; lend goes to the word after it.
TEST(LoopsTest, LendRepeatsFromTheWordAfterTheLoop) {
  MachineState state;
  const ProgramMemory memory = test::Assemble({"seta 1", "loop 2", "adda 1", "lend"});
  ASSERT_EQ(test::Run(state, memory, 4).stop, 0);  // seta, loop, adda, lend
  EXPECT_EQ(state.pc, 4);
  EXPECT_EQ(state.loopCounters[0], 1);
  EXPECT_EQ(state.loopDepth, 1);
  ASSERT_EQ(test::Run(state, memory, 2).stop, 0);  // adda, lend: done
  EXPECT_EQ(state.pc, 8);
  EXPECT_EQ(state.loopDepth, 0);
  EXPECT_EQ(state.registers[kRegA], 3);
}

TEST(LoopsTest, BreakLeavesAfterItsLendAndKeepsTheCounter) {
  MachineState state;
  const ProgramMemory memory =
      test::Assemble({"loop 3", "loop 7", "break", "lend", "seta 9", "lend"});
  ASSERT_EQ(test::Run(state, memory, 3).stop, 0);
  EXPECT_EQ(state.pc, 8);  // seta 9, after the inner lend
  EXPECT_EQ(state.loopDepth, 1);
  EXPECT_EQ(state.loopCounters[1], 7);
  EXPECT_EQ(test::Run(state, memory).stop, kStopBadOpcode);
  EXPECT_EQ(state.loopCounters[0], 0);
}

TEST(LoopsTest, LtopClosesEveryLoopAndClearsOnlySlotZero) {
  MachineState state;
  const ProgramMemory memory = test::Assemble(
      {"loop 3", "loop 4", "loop 5", "ltop", "seta 1", "lend", "lend", "lend"});
  ASSERT_EQ(test::Run(state, memory, 5).stop, 0);
  EXPECT_EQ(state.loopDepth, 0);
  EXPECT_EQ(state.loopCounters, (std::array<uint8_t, 5>{0, 4, 5, 0, 0}));
  EXPECT_EQ(state.pc, 10);
  EXPECT_EQ(StepMachine(state, memory), kStopNoOpenLoop);
}

struct RegisterICase {
  std::string name;
  std::vector<std::string> program;  // runs to its end
  int a;                             // what "move a i" read
  std::array<uint8_t, 5> counters;
};

// I reads and writes loopCounters[loopDepth], not the running loop's slot.
TEST(LoopsTest, RegisterIViewsTheNextSlot) {
  const std::vector<RegisterICase> cases = {
      {"outside every loop", {"setb 4", "move i b", "move a i"}, 4, {4, 0, 0, 0, 0}},
      {"inside a loop", {"loop 5", "move a i", "break", "lend"}, 0, {5, 0, 0, 0, 0}},
      {"written inside a loop, then overwritten by the next loop",
       {"loop 1", "setb 9", "move i b", "move a i", "loop 2", "lend", "lend"}, 9,
       {0, 0, 0, 0, 0}},
      {"after a break in the first pass", {"loop 5", "break", "lend", "move a i"}, 5,
       {5, 0, 0, 0, 0}},
      {"after the loop ended through its lend", {"loop 2", "lend", "move a i"}, 0,
       {0, 0, 0, 0, 0}},
      {"with four loops open: slot 4",
       {"loop 1", "loop 1", "loop 1", "loop 1", "setb 3", "move i b", "move a i", "lend",
        "lend", "lend", "lend"},
       3, {0, 0, 0, 0, 3}},
  };
  for (const RegisterICase& c : cases) {
    SCOPED_TRACE(c.name);
    MachineState state;
    EXPECT_EQ(test::Run(state, test::Assemble(c.program)).stop, kStopBadOpcode);
    EXPECT_EQ(state.registers[kRegA], c.a);
    EXPECT_EQ(state.loopCounters, c.counters);
  }
}

}  // namespace
}  // namespace vornik
