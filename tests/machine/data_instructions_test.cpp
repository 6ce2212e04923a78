// Set, add, and, or, compare, move and the register arithmetic group: their
// results and what each leaves in Z.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_fixture.h"

namespace vornik {
namespace {

struct DataCase {
  std::vector<std::string> program;  // runs to its end
  int a, b, z;
};

void CheckDataCases(const std::vector<DataCase>& cases) {
  for (const DataCase& c : cases) {
    SCOPED_TRACE(c.program.back());
    MachineState state;
    const test::RunResult result = test::Run(state, test::Assemble(c.program));
    EXPECT_EQ(result.stop, kStopBadOpcode);
    EXPECT_EQ(result.steps, static_cast<int>(c.program.size()));
    EXPECT_EQ(state.registers[kRegA], c.a);
    EXPECT_EQ(state.registers[kRegB], c.b);
    EXPECT_EQ(state.registers[kRegZ], c.z);
  }
}

TEST(DataInstructionsTest, ConstantOperationsWriteZeroFlagOnly) {
  CheckDataCases({
      {{"seta 0"}, 0, 0, 2},
      {{"seta 200"}, 200, 0, 0},
      {{"setb 0x80"}, 0, 0x80, 0},
      {{"seta 255", "adda 1"}, 0, 0, 2},
      {{"setb 250", "addb 10"}, 0, 4, 0},
      {{"seta 5", "suba 5"}, 0, 0, 2},
      {{"seta 5", "suba 6"}, 255, 0, 0},
      {{"seta 0xF0", "anda 0x0F"}, 0, 0, 2},
      {{"setb 0xF3", "andb 0x3C"}, 0, 0x30, 0},
      {{"ora 0"}, 0, 0, 2},
      {{"seta 0x10", "orb 0x01"}, 0x10, 1, 0},
      // A whole-Z write replaces every flag a compare left.
      {{"seta 9", "cmpa 1", "adda 1"}, 10, 0, 0},
  });
}

TEST(DataInstructionsTest, ComparesAreUnsignedAndLeaveTheRegister) {
  CheckDataCases({
      {{"seta 200", "cmpa 200"}, 200, 0, 2},
      {{"seta 200", "cmpa 100"}, 200, 0, 4},
      {{"seta 200", "cmpa 255"}, 200, 0, 0},
      {{"setb 0x80", "cmpb 0x7F"}, 0, 0x80, 4},
      {{"setb 1", "cmpb 0"}, 0, 1, 4},
      {{"cmpb 0"}, 0, 0, 2},
      {{"seta 100", "move r1 a", "seta 200", "cmpav r1"}, 200, 0, 4},
      {{"seta 7", "move r2 a", "setb 7", "cmpbv r2"}, 7, 7, 2},
      {{"setb 1", "cmpbv a"}, 0, 1, 4},
      {{"seta 1", "cmpav b"}, 1, 0, 4},
      {{"setb 255", "cmpav b"}, 0, 255, 0},
  });
}

// A move writes Z after its destination: 1 when the moved value is 0, else 0.
TEST(DataInstructionsTest, MoveFlagsAMovedZero) {
  CheckDataCases({
      {{"seta 5", "move b a"}, 5, 5, 0},
      {{"seta 5", "setb 0", "move a b"}, 0, 0, 1},
      {{"seta 5", "move z a"}, 5, 0, 0},
      {{"seta 5", "move z b"}, 5, 0, 1},
      {{"seta 9", "cmpa 1", "move a z"}, 4, 0, 0},
      {{"seta 3", "move r3 a", "move r4 r3", "move b r4"}, 3, 3, 0},
      {{"seta 0", "move a a"}, 0, 0, 1},
  });
}

TEST(DataInstructionsTest, RegisterArithmeticWrapsAndWritesZeroFlag) {
  CheckDataCases({
      {{"seta 200", "setb 100", "addav b"}, 44, 100, 0},
      {{"seta 128", "addav a"}, 0, 0, 2},
      {{"seta 3", "setb 1", "addbv a"}, 3, 4, 0},
      {{"seta 9", "subav a"}, 0, 0, 2},
      {{"seta 1", "setb 2", "subav b"}, 255, 2, 0},
      {{"seta 2", "setb 9", "subbv a"}, 2, 7, 0},
      {{"seta 0x0F", "setb 0xF0", "andav b"}, 0, 0xF0, 2},
      {{"seta 0x3C", "setb 0xF0", "andbv a"}, 0x3C, 0x30, 0},
      {{"setb 0x0F", "orav b"}, 0x0F, 0x0F, 0},
      {{"orbv a"}, 0, 0, 2},
      {{"seta 0x55", "setb 0xFF", "xorav b"}, 0xAA, 0xFF, 0},
      {{"setb 0x42", "xorbv b"}, 0, 0, 2},
      {{"seta 0x81", "move r1 a", "setb 0x18", "xorbv r1"}, 0x81, 0x99, 0},
      // Z and I as sources: Z holds the compare's 4, I the slot that the
      // next loop fills.
      {{"seta 9", "cmpa 1", "addav z"}, 13, 0, 0},
      {{"seta 6", "move i a", "setb 1", "addbv i"}, 6, 7, 0},
  });
}

}  // namespace
}  // namespace vornik
