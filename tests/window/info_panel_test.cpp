// The information panel's four-line text for given machine states.
#include <array>
#include <cstdint>
#include <string>

#include "machine/machine_state.h"
#include "window/info_panel.h"
#include "window/main_dialog_fixture.h"

namespace vornik::testing {
namespace {

using InfoPanelTest = MainDialogTest;

// One machine state and the panel text expected for it; loop counters and return addresses beyond
// loopDepth and callDepth are still filled in, so a case such as "nothing open" shows that entries
// past the depth are never printed.
struct PanelCase {
  const char* name;
  uint8_t pc;
  std::array<uint8_t, 7> registers;
  uint8_t loopDepth;
  std::array<uint8_t, 5> loopCounters;
  uint8_t callDepth;
  std::array<uint8_t, 4> returnStack;
  const char* text;
};

// The word in brackets is the program word at pc / 2: pc 0x06 gives word 3, 0x0005; pc 0x02 gives
// word 1, 0x0101; pc 0x08 gives word 4, which lies past the program and reads 0xffff.
TEST_F(InfoPanelTest, ShowsPcWithItsWordRegistersOpenLoopsAndPendingCalls) {
  // Words 0 to 3; word 3 is 0x0005, and the memory holds 0xFFFF from word 4 on.
  ASSERT_TRUE(Translate("seta 0\nsetb 1\n# gap\nseta 0x7f\nseta 5"));
  const PanelCase cases[] = {
      {"one loop, one call", 0x06, {}, 1, {3}, 1, {4},
       "PC:06 (0005)\nA:00 B:00 R1:00 R2:00 R3:00 R4:00 Z:00\nLoopCounter: 03\nReturnAddress: 04"},
      {"nothing open", 0x02, {1, 2, 3, 4, 5, 6, 7}, 0, {9, 9, 9, 9, 9}, 0, {9, 9, 9, 9},
       "PC:02 (0101)\nA:01 B:02 R1:03 R2:04 R3:05 R4:06 Z:07\nLoopCounter:\nReturnAddress:"},
      {"four loops, four calls, values above 0x7f", 0x04, {0x80, 0x81, 0x9a, 0xab, 0xbc, 0xcd, 0xff}, 4,
       {0x80, 0xff, 0x00, 0x7f, 0x55}, 4, {0xfe, 0x80, 0x02, 0x10},
       "PC:04 (007f)\nA:80 B:81 R1:9a R2:ab R3:bc R4:cd Z:ff\nLoopCounter: 80 ff 00 7f\n"
       "ReturnAddress: fe 80 02 10"},
      {"first word past the program", 0x08, {}, 0, {}, 0, {},
       "PC:08 (ffff)\nA:00 B:00 R1:00 R2:00 R3:00 R4:00 Z:00\nLoopCounter:\nReturnAddress:"},
      {"word 127, which no line can have", 0xfe, {}, 0, {}, 2, {0xfe, 0x08},
       "PC:fe (ffff)\nA:00 B:00 R1:00 R2:00 R3:00 R4:00 Z:00\nLoopCounter:\nReturnAddress: fe 08"},
  };
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every field is set for every case, so no case depends on the state left by the one before
    // it.
    machineState.pc = c.pc;
    machineState.registers = c.registers;
    machineState.loopDepth = c.loopDepth;
    machineState.loopCounters = c.loopCounters;
    machineState.callDepth = c.callDepth;
    machineState.returnStack = c.returnStack;
    ShowMachineState(Context());
    EXPECT_EQ(Text(kIdInfoPanel), c.text);
    // Even the fullest case, four loops and four calls with two-digit values everywhere, stays
    // within 103 characters.
    EXPECT_LE(FormatMachineState(Context()).size(), 103u);
  }
}

}  // namespace
}  // namespace vornik::testing
