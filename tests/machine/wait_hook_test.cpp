// wait and waitv hand their count to the installed wait hook.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/machine_wait.h"
#include "program_fixture.h"

namespace vornik {
namespace {

struct WaitCall {
  int count;
  int pc;  // the stepped state's pc while the hook ran
  bool operator==(const WaitCall&) const = default;
};

std::vector<WaitCall> calls;
const MachineState* stepped = nullptr;

// Logs the count with the pc read through stepped, which SetUp points at this fixture's state.
void RecordWait(uint8_t count) { calls.push_back({count, stepped->pc}); }

class WaitHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    stepped = &state;
    SetMachineWaitHook(&RecordWait);
  }
  // Puts the default back so that no later test reaches RecordWait and its stepped pointer.
  void TearDown() override { SetMachineWaitHook(nullptr); }

  MachineState state;
};

TEST_F(WaitHookTest, HookGetsTheCountWhilePcIsOnTheWait) {
  const ProgramMemory memory =
      test::Assemble({"wait 0", "wait 255", "seta 200", "move r3 a", "waitv r3", "setb 17",
                      "move i b", "waitv i", "cmpa 0", "waitv z"});
  EXPECT_EQ(test::Run(state, memory).stop, kStopBadOpcode);
  // Each recorded pc is the wait's own address at two bytes per word (waitv z is the tenth word,
  // at 18), so pc moves on only after the hook returns; waitv z passes Z, which cmpa 0 left at 4.
  EXPECT_EQ(calls, (std::vector<WaitCall>{{0, 0}, {255, 2}, {200, 8}, {17, 14}, {4, 18}}));
  EXPECT_EQ(state.registers[kRegZ], 4);
  EXPECT_EQ(state.registers[kRegR3], 200);
}

TEST_F(WaitHookTest, NullRestoresTheDefaultThatReturnsAtOnce) {
  // Overrides SetUp's hook, so no call is recorded and the run reaches the end of the program, pc
  // 6 after three words.
  SetMachineWaitHook(nullptr);
  const ProgramMemory memory = test::Assemble({"wait 255", "seta 200", "waitv a"});
  EXPECT_EQ(test::Run(state, memory).stop, kStopBadOpcode);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(state.pc, 6);
}

}  // namespace
}  // namespace vornik
