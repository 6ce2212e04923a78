// The line table: one record per editor line, and the code-to-line map.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vornik {

// Longest line text the translator reads; both passes copy a line into a
// buffer of kMaxLineBytes + 1 bytes and cut anything beyond.
constexpr int kMaxLineBytes = 1023;
// Most code words a program may have (word indexes 0 to 126).
constexpr int kMaxCodeWords = 127;

// High byte opcode, low byte operand; bit 15 is always clear.
using CodeWord = uint16_t;

struct SourceLine {
  std::string text;      // the line as the editor returned it (code page bytes)
  int32_t startPos = 0;  // editor position of the first byte
  int32_t endPos = 0;    // startPos + byte length of text
  int16_t code = 0;      // the line's code word; 0 for non-instruction lines
};

constexpr std::array<int32_t, kMaxCodeWords> EmptyCodeToLine() {
  std::array<int32_t, kMaxCodeWords> map{};
  map.fill(-1);
  return map;
}

struct LineTable {
  int32_t lineCount = 0;
  std::vector<SourceLine> lines;
  // Line index of every code word; -1 where no word exists.
  std::array<int32_t, kMaxCodeWords> codeToLine = EmptyCodeToLine();
};

// Releases the old records, then makes n fresh ones (no text, code 0).
// A negative n gives an empty table. codeToLine is left alone.
void AllocateLineTable(int32_t n, LineTable& table);

// Releases every record; the table is then empty (lineCount 0).
void FreeLineRecords(LineTable& table);

}  // namespace vornik
