// Translates arbitrary bytes cut into lines and checks that every result stays
// within its range; any violation aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "translator/line_table.h"
#include "translator/translator.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsReportedCode(int32_t code) {
  return (code >= 1 && code <= 7) || (code >= 9 && code <= 14) || code == 17;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vornik;
  const char* bytes = reinterpret_cast<const char*>(data);
  // Lines as the editor hands them over: every line but the last keeps its LF.
  int32_t lineCount = 1;
  for (size_t i = 0; i < size; ++i) lineCount += bytes[i] == '\n';

  LineTable table;
  AllocateLineTable(lineCount, table);
  size_t start = 0;
  for (int32_t line = 0; line < lineCount; ++line) {
    size_t end = start;
    while (end < size && bytes[end] != '\n') ++end;
    if (end < size) ++end;
    table.lines[line].text.assign(bytes + start, end - start);
    start = end;
  }

  TranslatorState state{&table};
  const int32_t result = TranslateProgram(state);
  Check(result >= -1 && result < table.lineCount);
  if (result == -1) {
    Check(state.wordCount >= 0 && state.wordCount <= kMaxCodeWords);
    int32_t previous = -1;
    for (int32_t w = 0; w < kMaxCodeWords; ++w) {
      const int32_t line = table.codeToLine[w];
      if (w >= state.wordCount) {
        Check(line == -1);
        continue;
      }
      Check(line > previous && line < table.lineCount);
      const auto word = static_cast<uint16_t>(table.lines[line].code);
      const unsigned opcode = word >> 8;
      Check(opcode <= 0x15 || opcode == 0x1E || opcode == 0x1F);
      previous = line;
    }
  } else {
    Check(IsReportedCode(state.errorCode));
  }
  return 0;
}
