// Pass 2's encoding of single instruction lines: the word of every mnemonic
// and the code of every operand check, in the order of the checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/translate_lines.h"

namespace vornik {
namespace {

// Each line is translated after three words and the label "Top" (value 3).
const std::vector<std::string> kPreamble = {"seta 0", "seta 0", "seta 0", "Top:"};
// The line under test follows the four preamble lines, so it sits at index 4 and, after the three
// "seta 0" words, becomes word 3.
constexpr int32_t kLine = 4;

struct Row {
  // Appended as-is after the preamble; it may carry CR, LF, a NUL or non-ASCII bytes.
  std::string line;
  int32_t word;  // expected word, or -1 when the line fails
  // Zero and unchecked on rows that succeed.
  int32_t code;  // expected error code when it fails
};

// Each row is translated on its own, with a fresh translation, so labels and error state never
// carry from one row to the next.
void CheckRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    // Names the row's line in any failure message, since all rows share one test.
    SCOPED_TRACE("line \"" + row.line + "\"");
    std::vector<std::string> lines = kPreamble;
    lines.push_back(row.line);
    const auto t = test::TranslateLines(lines);
    if (row.word >= 0) {
      // A failed ASSERT here returns from CheckRows, so the rows after it in the same call go
      // unchecked.
      ASSERT_EQ(t->result, -1) << "code " << t->state.errorCode;
      // The code is compared as 16 bits, matching the row's word.
      EXPECT_EQ(static_cast<uint16_t>(t->table.lines[kLine].code), row.word);
      // The label line adds no word: three preamble words plus this one.
      EXPECT_EQ(t->state.wordCount, 4);
      // Word 3 must map back to the line under test.
      EXPECT_EQ(t->table.codeToLine[3], kLine);
    } else {
      // On failure the result is the index of the failing line, here always 4.
      EXPECT_EQ(t->result, kLine);
      EXPECT_EQ(t->state.errorCode, row.code);
    }
  }
}

// The rows derive some words from others: "suba 1" expects 0x02FF, the adda opcode with 256 - 1 =
// 255, and "suba 0" keeps 0x0200; "call Top" is "jmp Top" (0x0C03) with 0x80 set, giving 0x0C83.
TEST(EncodingTest, EveryMnemonicGivesItsWord) {
  CheckRows({
      {"ltop", 0x1FFC, 0}, {"skpuart", 0x1FFD, 0}, {"ret", 0x1FFE, 0}, {"err", 0x1FFF, 0},
      {"ledon", 0x1E00, 0}, {"ledoff", 0x1E01, 0}, {"mtrld", 0x1E02, 0}, {"mtrst", 0x1E03, 0},
      {"seta 5", 0x0005, 0}, {"setb 0x10", 0x0110, 0}, {"adda 1", 0x0201, 0},
      {"addb 255", 0x03FF, 0}, {"anda 0xf0", 0x04F0, 0}, {"andb 7", 0x0507, 0},
      {"ora 8", 0x0608, 0}, {"orb 9", 0x0709, 0}, {"cmpa 10", 0x080A, 0},
      {"cmpb 0", 0x0900, 0}, {"wait 50", 0x0B32, 0},
      {"suba 0", 0x0200, 0}, {"suba 1", 0x02FF, 0}, {"suba 255", 0x0201, 0},
      {"subb 16", 0x03F0, 0},
      {"jmp Top", 0x0C03, 0}, {"call Top", 0x0C83, 0}, {"beq Top", 0x0E03, 0},
      {"bne Top", 0x0E83, 0}, {"bgt Top", 0x0F03, 0}, {"blt Top", 0x0F83, 0},
      {"bbtp Top", 0x1203, 0}, {"bbtn Top", 0x1283, 0}, {"bsne Top", 0x1403, 0},
      {"bsef Top", 0x1483, 0}, {"bser Top", 0x1503, 0}, {"bsel Top", 0x1583, 0},
      {"move r1 a", 0x1F10, 0}, {"move i z", 0x1F3E, 0}, {"move a a", 0x1F00, 0},
      {"rora 0", 0x1F40, 0}, {"rorb 1", 0x1F49, 0}, {"rola 2", 0x1F52, 0},
      {"rolb 3", 0x1F5B, 0}, {"rord 4", 0x1F64, 0}, {"rold 7", 0x1F6F, 0},
      {"addav a", 0x1F80, 0}, {"addbv b", 0x1F89, 0}, {"subav r1", 0x1F92, 0},
      {"subbv r2", 0x1F9B, 0}, {"andav r3", 0x1FA4, 0}, {"andbv r4", 0x1FAD, 0},
      {"orav z", 0x1FB6, 0}, {"orbv i", 0x1FBF, 0}, {"xorav A", 0x1FC0, 0},
      {"xorbv R4", 0x1FCD, 0}, {"cmpav Z", 0x1FD6, 0}, {"cmpbv I", 0x1FDF, 0},
      {"uarts a", 0x1FE0, 0}, {"uartr b", 0x1FE9, 0}, {"waitv r1", 0x1FF2, 0},
      {"mtr 8 -7", 0x1089, 0}, {"mtr 0 0", 0x1000, 0}, {"addmtr -1 2", 0x11F2, 0},
      {"sens 15 15", 0x13FF, 0}, {"sens 5 -3", 0x135D, 0}, {"sens -7 8", 0x1398, 0},
      {"sens 9 8", 0x1398, 0}, {"sens 0 0", 0x1300, 0},
  });
}

// Mnemonics and register names ignore case, "#" starts a comment, and a number's leading digits
// count ("12abc" is 12, "010" is decimal 10); code 1 is expected for an unknown mnemonic and code
// 2 for an instruction after a label.
TEST(EncodingTest, SpellingCaseCommentsAndNumberForms) {
  CheckRows({
      {"SETA 5", 0x0005, 0}, {"Seta 5", 0x0005, 0}, {"MoVe R1 A", 0x1F10, 0},
      {"seta 5 # set A", 0x0005, 0}, {"seta 5#x", 0x0005, 0}, {"\t seta\t\t5\t", 0x0005, 0},
      {"seta 5\r\n", 0x0005, 0}, {"seta 5\n", 0x0005, 0},
      {"seta 0x1f", 0x001F, 0}, {"seta 0X1F", 0x001F, 0}, {"seta 12abc", 0x000C, 0},
      {"seta 010", 0x000A, 0}, {"seta 0x0x10", 0x0010, 0}, {"seta +7", 0x0007, 0},
      {"ledon now", 0x1E00, 0}, {"ledoff 1 2 3", 0x1E01, 0},
      {std::string("seta 5\0 junk", 12), 0x0005, 0},  // a NUL ends the line
      {"seta5", -1, 1}, {"nop", -1, 1}, {"a:b", -1, 1}, {"set\xc1 5", -1, 1},
      {"\x82\x93\x82\x85\x82\x94\x82\x81 5", -1, 1},  // full-width "seta"
      {"Top: seta 1", -1, 2},
  });
}

// The rows fix the order of the checks: a missing operand gives 6, an extra one gives 7 before any
// range check ("seta abc 2" expects 7, not 10), and only then come range or name codes such as 9
// for an unknown label, which is case-sensitive ("jmp top").
TEST(EncodingTest, OperandChecksInRowOrder) {
  CheckRows({
      {"ret now", -1, 7}, {"ltop x", -1, 7}, {"skpuart #", 0x1FFD, 0},
      {"seta", -1, 6}, {"seta # 5", -1, 6}, {"seta 1 2", -1, 7},
      {"seta 256", -1, 10}, {"seta -1", -1, 10}, {"seta abc", -1, 10}, {"seta 0x", -1, 10},
      {"seta 65536", -1, 10}, {"wait 0x100", -1, 10}, {"seta abc 2", -1, 7},
      {"loop", -1, 6}, {"loop 256", -1, 10}, {"loop 1 2", -1, 7},
      {"suba", -1, 6}, {"suba 256", -1, 10}, {"subb -1", -1, 10},
      {"jmp", -1, 6}, {"jmp Top x", -1, 7}, {"jmp top", -1, 9}, {"jmp Top:", -1, 9},
      {"jmp Nowhere", -1, 9}, {"call nowhere x", -1, 7},
      {"move", -1, 6}, {"move a", -1, 6}, {"move x", -1, 6}, {"move a,b", -1, 6},
      {"move x a", -1, 14}, {"move x b c", -1, 14}, {"move a b c", -1, 7},
      {"move a x c", -1, 7}, {"move a x", -1, 14}, {"move \x82\x60 a", -1, 14},
      {"rora", -1, 6}, {"rora 1 2", -1, 7}, {"rold 8", -1, 11}, {"rold -1", -1, 11},
      {"rorb x", -1, 11},
      {"addav", -1, 6}, {"addav a b", -1, 7}, {"addav x", -1, 14}, {"waitv r5", -1, 14},
      {"mtr", -1, 6}, {"mtr 1", -1, 6}, {"mtr 1 2 3", -1, 7}, {"mtr 99 2 3", -1, 7},
      {"mtr -8 0", -1, 12}, {"mtr 9 0", -1, 12}, {"mtr x 0", -1, 12}, {"mtr 0 9", -1, 12},
      {"addmtr 0 -8", -1, 12}, {"addmtr 65536 0", -1, 12},
      {"sens", -1, 6}, {"sens 1", -1, 6}, {"sens 1 2 3", -1, 7},
      {"sens 12 -3", -1, 13}, {"sens -8 0", -1, 13}, {"sens 16 0", -1, 13},
      {"sens x 0", -1, 13},
  });
}

}  // namespace
}  // namespace vornik
