// Test helper: translate a program given as a list of lines, and lay the words
// out as the window lays them into the 256-byte program memory.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "translator/line_table.h"
#include "translator/translator.h"

namespace vornik::test {

// One record per line, with the positions the lines would have if they were
// joined with "\n".
inline void BuildLineTable(const std::vector<std::string>& lines, LineTable& table) {
  AllocateLineTable(static_cast<int32_t>(lines.size()), table);
  int32_t position = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    SourceLine& record = table.lines[i];
    record.text = lines[i];
    record.startPos = position;
    record.endPos = position + static_cast<int32_t>(lines[i].size());
    position = record.endPos + 1;
  }
}

// A translated program. Heap-held and never moved: state points at table.
struct Translation {
  LineTable table;
  TranslatorState state{&table};
  int32_t result = -1;  // TranslateProgram's result
};

inline std::unique_ptr<Translation> TranslateLines(const std::vector<std::string>& lines) {
  auto translation = std::make_unique<Translation>();
  BuildLineTable(lines, translation->table);
  translation->result = TranslateProgram(translation->state);
  return translation;
}

// Word w's high byte at 2w, its low byte at 2w + 1, every other byte 0xFF.
inline std::array<uint8_t, 256> FillProgramMemory(const LineTable& table, int32_t wordCount) {
  std::array<uint8_t, 256> memory;
  memory.fill(0xFF);
  for (int32_t w = 0; w < wordCount && w < kMaxCodeWords; ++w) {
    const auto word = static_cast<uint16_t>(table.lines[table.codeToLine[w]].code);
    memory[2 * w] = static_cast<uint8_t>(word >> 8);
    memory[2 * w + 1] = static_cast<uint8_t>(word & 0xFF);
  }
  return memory;
}

inline std::array<uint8_t, 256> FillProgramMemory(const Translation& translation) {
  return FillProgramMemory(translation.table, translation.state.wordCount);
}

}  // namespace vornik::test
