// The information panel: pc with its code word, registers, open loop counters, return addresses.
#include "window/info_panel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "machine/machine_state.h"
#include "machine/program_memory.h"
#include "platform/dialog_manager.h"
#include "translator/line_table.h"

namespace vornik {

namespace {

// The word at pc: the code of the line that produced it, or, for a word without a source line
// (past the program, word index 127), what the program memory holds there.
unsigned CodeWordAt(const WindowContext& context, uint8_t pc) {
  const int wordIndex = pc >> 1;
  if (wordIndex < kMaxCodeWords) {
    const int32_t line = context.lineTable.codeToLine[wordIndex];
    if (line >= 0 && line < static_cast<int32_t>(context.lineTable.lines.size())) {
      return static_cast<uint16_t>(context.lineTable.lines[line].code);
    }
  }
  return (unsigned{programMemory.bytes[2 * wordIndex]} << 8) | programMemory.bytes[2 * wordIndex + 1];
}

void AppendByte(std::string& text, uint8_t value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, " %02x", unsigned{value});
  text += buffer;
}

}  // namespace

std::string FormatMachineState(const WindowContext& context) {
  const MachineState& m = machineState;
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "PC:%02x (%04x)", unsigned{m.pc}, CodeWordAt(context, m.pc));
  std::string text = buffer;

  const auto& r = m.registers;
  std::snprintf(buffer, sizeof buffer, "\nA:%02x B:%02x R1:%02x R2:%02x R3:%02x R4:%02x Z:%02x", unsigned{r[0]},
                unsigned{r[1]}, unsigned{r[2]}, unsigned{r[3]}, unsigned{r[4]}, unsigned{r[5]}, unsigned{r[6]});
  text += buffer;

  text += "\nLoopCounter:";
  const int loops = std::min<int>(m.loopDepth, std::size(m.loopCounters));
  for (int k = 0; k < loops; ++k) AppendByte(text, m.loopCounters[k]);

  text += "\nReturnAddress:";
  const int calls = std::min<int>(m.callDepth, std::size(m.returnStack));
  for (int k = 0; k < calls; ++k) AppendByte(text, m.returnStack[k]);
  return text;
}

void ShowMachineState(WindowContext& context) {
  platform::SetWindowText(context.infoPanel, FormatMachineState(context));
}

}  // namespace vornik
