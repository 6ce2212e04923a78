// The six stop codes, the end of the program memory, and the process-wide machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_fixture.h"

namespace vornik {
namespace {

using test::Assemble;
using test::TakeSnapshot;

struct StopCase {
  std::string name;
  std::vector<std::string> program;
  int stepsBefore;  // steps that execute before the stopping one
  int stop;
  int pc;           // the stopping word's address
};

// Each program stops on its own; the stopping call changes nothing, and a
// further call stops again in the same way.
TEST(StopCodesTest, EveryStopLeavesTheStateUnchanged) {
  const std::vector<StopCase> cases = {
      {"err", {"seta 1", "err"}, 1, kStopErr, 2},
      {"empty program", {}, 0, kStopBadOpcode, 0},
      {"only comments and labels", {"# nothing", "top:"}, 0, kStopBadOpcode, 0},
      {"running off the end", {"seta 1", "setb 2"}, 2, kStopBadOpcode, 4},
      {"jump to a label after the last word", {"jmp end", "seta 1", "end:"}, 1,
       kStopBadOpcode, 4},
      {"fifth open loop", {"top:", "loop 1", "jmp top", "lend"}, 8, kStopTooManyLoops, 0},
      {"fifth nested call", {"top:", "call top"}, 4, kStopTooManyCalls, 0},
      {"lend after ltop", {"loop 3", "ltop", "lend"}, 2, kStopNoOpenLoop, 4},
      {"break after ltop", {"loop 3", "ltop", "break", "lend"}, 2, kStopNoOpenLoop, 4},
      {"ret with no call", {"seta 1", "ret"}, 1, kStopNoPendingCall, 2},
      {"ret after the call has returned", {"call sub", "ret", "sub:", "ret"}, 2,
       kStopNoPendingCall, 2},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    MachineState state;
    state.registers = {1, 2, 3, 4, 5, 6, 7};
    state.obstacleFlags = 3;
    const ProgramMemory memory = Assemble(c.program);
    const test::RunResult result = test::Run(state, memory);
    EXPECT_EQ(result.stop, c.stop);
    EXPECT_EQ(result.steps, c.stepsBefore);
    EXPECT_EQ(state.pc, c.pc);
    const test::Snapshot before = TakeSnapshot(state);
    EXPECT_EQ(StepMachine(state, memory), c.stop);
    EXPECT_EQ(TakeSnapshot(state), before);
  }
}

// Four loops and four calls are open at once when the fifth loop stops.
TEST(StopCodesTest, LoopAndCallStacksFillIndependently) {
  MachineState state;
  const ProgramMemory memory =
      Assemble({"top:", "loop 9", "call next", "next:", "jmp top", "lend"});
  EXPECT_EQ(test::Run(state, memory).stop, kStopTooManyLoops);
  EXPECT_EQ(state.pc, 0);
  EXPECT_EQ(state.loopDepth, 4);
  EXPECT_EQ(state.callDepth, 4);
  EXPECT_EQ(state.loopCounters, (std::array<uint8_t, 5>{9, 9, 9, 9, 0}));
  EXPECT_EQ(state.returnStack, (std::array<uint8_t, 4>{4, 4, 4, 4}));
}

// Word 126 is the last one a program can have; its return address is the
// 0xFF fill at byte 254.
TEST(StopCodesTest, CallAsTheLastWordReturnsIntoTheFill) {
  std::vector<std::string> program = {"jmp main", "sub:", "ret"};
  program.insert(program.end(), 124, "adda 1");
  program.insert(program.end(), {"main:", "call sub"});
  MachineState state;
  const ProgramMemory memory = Assemble(program);
  ASSERT_EQ(memory.bytes[252], 0x0C);

  ASSERT_EQ(StepMachine(state, memory), 0);  // jmp main
  EXPECT_EQ(state.pc, 252);
  ASSERT_EQ(StepMachine(state, memory), 0);  // call sub
  EXPECT_EQ(state.returnStack[0], 254);
  EXPECT_EQ(state.pc, 2);
  ASSERT_EQ(StepMachine(state, memory), 0);  // ret
  EXPECT_EQ(state.pc, 254);
  EXPECT_EQ(state.callDepth, 0);
  EXPECT_EQ(StepMachine(state, memory), kStopBadOpcode);
  EXPECT_EQ(state.pc, 254);
}

// The argument-free StepMachine runs the process-wide state on the
// process-wide memory, both as they are at process start until loaded.
TEST(StopCodesTest, ProcessWideMachineStartsClearAndSteps) {
  EXPECT_EQ(test::TakeSnapshot(machineState), (test::Snapshot{.ledOff = 1, .switchReleased = 1}));
  for (const uint8_t byte : programMemory.bytes) ASSERT_EQ(byte, 0);

  programMemory = Assemble({"seta 7", "move r4 a", "err"});
  EXPECT_EQ(StepMachine(), 0);
  EXPECT_EQ(StepMachine(), 0);
  EXPECT_EQ(StepMachine(), kStopErr);
  EXPECT_EQ(machineState.pc, 4);
  EXPECT_EQ(machineState.registers[kRegR4], 7);
}

}  // namespace
}  // namespace vornik
