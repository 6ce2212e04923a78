// Pass 1: labels with their word indexes, and the pairing of "loop" and "lend".
#include <algorithm>
#include <array>

#include "translator/line_buffer.h"
#include "translator/tokens.h"
#include "translator/translator.h"

namespace vornik {

int32_t ScanLabelsAndLoops(TranslatorState& state) {
  const LineTable* table = state.lineTable;
  if (table == nullptr || table->lineCount <= 0) return -1;
  const int32_t lineCount = std::min(table->lineCount, static_cast<int32_t>(table->lines.size()));

  // Pass 1 counts every instruction line, with no 127-word limit, so its open
  // loops are kept with full 32-bit word indexes: a 16-bit copy would wrap
  // after 32767 lines and pair a "break" with a stranger's "lend".
  std::array<int32_t, kMaxOpenLoops> openLoops{};
  int32_t depth = 0;
  int32_t word = 0;
  LineBuffer buffer;
  for (int32_t line = 0; line < lineCount; ++line) {
    char* token = LoadLine(table->lines[line], buffer);
    if (token == nullptr) continue;
    const char* following = NextToken(token, state);
    if (IsLabelToken(token)) {
      if (!AddLabel(token, state, word) || following != nullptr) {
        state.errorCode = kErrorLabel;
        return line;
      }
      continue;
    }
    if (EqualsIgnoringAsciiCase(token, "loop")) {
      openLoops[depth] = word;
      if (++depth == kMaxOpenLoops) {
        state.errorCode = kErrorLoopsTooDeep;
        return line;
      }
    } else if (EqualsIgnoringAsciiCase(token, "lend")) {
      if (depth == 0) {
        state.errorCode = kErrorLoopsUnpaired;
        return line;
      }
      --depth;
      AddLoopLink(state, openLoops[depth], word);
    }
    ++word;
  }
  if (depth != 0) {
    state.errorCode = kErrorLoopsUnpaired;
    return 0;
  }
  return -1;
}

}  // namespace vornik
