// The 8-bit and 16-bit shifts; none of them touches Z.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace vornik {
namespace {

// One case: the shift as written, then A and B before the step and the values they must hold after
// it.
struct ShiftCase {
  std::string shift;
  uint8_t a, b;                 // before
  uint8_t expectedA, expectedB;
};

// Every other register, Z included, keeps its value.
TEST(ShiftsTest, ShiftResultsWithZKept) {
  // The cases pin the behaviour down: rora and rorb shift right filling with the sign bit (0x80 by
  // 1 gives 0xC0), rola and rolb shift left filling with zeros, and rord and rold shift A:B as one
  // 16-bit value with A as the high byte, so rord 3 of 0x8180 gives 0xF030. A count of 0 changes
  // nothing.
  const std::vector<ShiftCase> cases = {
      {"rora 1", 0x80, 0x00, 0xC0, 0x00},
      {"rora 3", 0x40, 0x00, 0x08, 0x00},
      {"rora 7", 0x80, 0x00, 0xFF, 0x00},
      {"rora 0", 0x81, 0x00, 0x81, 0x00},
      {"rorb 2", 0x00, 0xF0, 0x00, 0xFC},
      {"rorb 1", 0x00, 0x7F, 0x00, 0x3F},
      {"rola 1", 0x81, 0x00, 0x02, 0x00},
      {"rola 7", 0xFF, 0x00, 0x80, 0x00},
      {"rolb 4", 0x00, 0x3C, 0x00, 0xC0},
      {"rord 3", 0x81, 0x80, 0xF0, 0x30},
      {"rord 1", 0x01, 0x00, 0x00, 0x80},
      {"rord 7", 0x7F, 0xFF, 0x00, 0xFF},
      {"rord 7", 0x80, 0x80, 0xFF, 0x01},
      {"rord 0", 0x81, 0x80, 0x81, 0x80},
      {"rold 3", 0x01, 0x90, 0x0C, 0x80},
      {"rold 1", 0x00, 0xFF, 0x01, 0xFE},
      {"rold 7", 0x01, 0x03, 0x81, 0x80},
      {"rold 0", 0x01, 0x90, 0x01, 0x90},
  };
  for (const ShiftCase& c : cases) {
    SCOPED_TRACE(c.shift + " of " + std::to_string(c.a) + ", " + std::to_string(c.b));
    MachineState state;
    // The five other registers hold fixed values, Z last at 0x0D, so any write outside A and B
    // fails the whole-array comparison.
    state.registers = {c.a, c.b, 3, 4, 5, 6, 0x0D};
    ASSERT_EQ(StepMachine(state, test::Assemble({c.shift})), 0);
    EXPECT_EQ(state.pc, 2);
    EXPECT_EQ(state.registers,
              (std::array<uint8_t, 7>{c.expectedA, c.expectedB, 3, 4, 5, 6, 0x0D}));
  }
}

}  // namespace
}  // namespace vornik
