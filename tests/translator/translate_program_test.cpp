// Whole programs through TranslateProgram: words, codeToLine, the merge of the
// two passes, loop nesting, "break", the word limit and long lines.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/translate_lines.h"

namespace vornik {
namespace {

using Lines = std::vector<std::string>;

std::vector<uint16_t> Words(const test::Translation& t) {
  std::vector<uint16_t> words;
  for (int32_t w = 0; w < t.state.wordCount; ++w) {
    words.push_back(static_cast<uint16_t>(t.table.lines[t.table.codeToLine[w]].code));
  }
  return words;
}

Lines Repeat(const std::string& line, int count) { return Lines(count, line); }

Lines Nested(int depth) {
  Lines lines = Repeat("loop 2", depth);
  lines.push_back("adda 1");
  for (int i = 0; i < depth; ++i) lines.push_back("lend");
  return lines;
}

TEST(TranslateProgramTest, EightLineExample) {
  const auto t = test::TranslateLines(
      {"# demo", "start:", "seta 3", "loop 2", "adda 1", "lend", "", "jmp start"});
  ASSERT_EQ(t->result, -1);
  EXPECT_EQ(t->state.wordCount, 5);
  EXPECT_EQ(Words(*t), (std::vector<uint16_t>{0x0003, 0x0A02, 0x0201, 0x0D01, 0x0C00}));
  const std::array<int16_t, 8> codes = {0, 0, 0x0003, 0x0A02, 0x0201, 0x0D01, 0, 0x0C00};
  for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(t->table.lines[i].code, codes[i]) << i;
  const std::array<int32_t, 5> lines = {2, 3, 4, 5, 7};
  for (int w = 0; w < kMaxCodeWords; ++w) {
    EXPECT_EQ(t->table.codeToLine[w], w < 5 ? lines[w] : -1) << w;
  }
}

TEST(TranslateProgramTest, ProgramsWithoutInstructions) {
  for (const Lines& lines : {Lines{}, Lines{""}, Lines{"# c", "  ", "\t\r\n", "a:", "b: # x"}}) {
    SCOPED_TRACE(::testing::PrintToString(lines));
    const auto t = test::TranslateLines(lines);
    EXPECT_EQ(t->result, -1);
    EXPECT_EQ(t->state.wordCount, 0);
    for (int32_t entry : t->table.codeToLine) EXPECT_EQ(entry, -1);
    for (const SourceLine& line : t->table.lines) EXPECT_EQ(line.code, 0);
  }
}

TEST(TranslateProgramTest, RetranslationStartsAfresh) {
  LineTable table;
  TranslatorState state{&table};
  test::BuildLineTable({"a:", "seta 1", "seta 2", "jmp a"}, table);
  ASSERT_EQ(TranslateProgram(state), -1);
  test::BuildLineTable({"seta 1", "a:", "jmp a"}, table);
  ASSERT_EQ(TranslateProgram(state), -1);  // the old label "a" is gone
  EXPECT_EQ(state.wordCount, 2);
  EXPECT_EQ(table.lines[2].code, 0x0C01);
  EXPECT_EQ(table.codeToLine[2], -1);
  ASSERT_EQ(TranslateProgram(state), -1);  // the same labels register again
  test::BuildLineTable({"b:", "jmp a"}, table);
  EXPECT_EQ(TranslateProgram(state), 1);
  EXPECT_EQ(state.errorCode, 9);
}

struct Outcome {
  Lines lines;
  int32_t line;
  int32_t code;
};

void CheckOutcomes(const std::vector<Outcome>& cases) {
  for (const Outcome& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.lines));
    const auto t = test::TranslateLines(c.lines);
    EXPECT_EQ(t->result, c.line);
    if (c.line >= 0) {
      EXPECT_EQ(t->state.errorCode, c.code);
    }
  }
}

TEST(TranslateProgramTest, MergeOfBothPasses) {
  CheckOutcomes({
      // Only pass 1 fails: its line, with its code written back.
      {{"a:", "seta 1", "a:"}, 2, 2},
      {{"a: seta 1"}, 0, 2},
      {{"loop 1", "seta 1"}, 0, 4},
      {{"# first", "loop 1", "seta 1"}, 0, 4},
      // Pass 2 fails after pass 1's line: pass 2 wins.
      {{"a:", "a:", "seta 300"}, 2, 10},
      // Pass 2 fails before pass 1's line: pass 2 still wins.
      {{"seta 300", "a:", "a:"}, 0, 10},
      {{"nop", "loop 1"}, 0, 1},
      // Pass 1 stopped early, so the label of line 9 is never registered.
      {{"x:", "x:", "seta 1", "seta 2", "seta 3", "jmp later", "seta 4", "seta 5", "seta 6",
        "later:"},
       5, 9},
      // A lend with no open loop: pass 1's code 4 is overtaken by code 17.
      {{"seta 1", "lend"}, 1, 17},
      {{"lend", "loop 2"}, 0, 17},
      {{"seta 1", "lend x"}, 1, 17},
  });
}

TEST(TranslateProgramTest, WordsOfPass2StayWhenOnlyPass1Fails) {
  const auto t = test::TranslateLines({"a:", "a:", "seta 7"});
  EXPECT_EQ(t->result, 1);
  EXPECT_EQ(t->state.errorCode, 2);
  EXPECT_EQ(t->state.wordCount, 1);
  EXPECT_EQ(t->table.codeToLine[0], 2);
  EXPECT_EQ(t->table.lines[2].code, 0x0007);

  const auto failed = test::TranslateLines({"seta 1", "seta 2", "seta x"});
  EXPECT_EQ(failed->state.wordCount, 0);  // pass 2 failed
  EXPECT_EQ(failed->table.codeToLine[1], 1);
  EXPECT_EQ(failed->table.codeToLine[2], -1);
}

TEST(TranslateProgramTest, LoopNestingLimits) {
  const auto four = test::TranslateLines(Nested(4));
  ASSERT_EQ(four->result, -1);
  EXPECT_EQ(Words(*four), (std::vector<uint16_t>{0x0A02, 0x0A02, 0x0A02, 0x0A02, 0x0201,
                                                 0x0D03, 0x0D02, 0x0D01, 0x0D00}));
  CheckOutcomes({
      {Nested(5), 4, 3},  // pass 1 refuses the 5th open loop
      {Nested(6), 5, 3},  // pass 2 refuses a loop with 5 open
      {{"LOOP 3", "Lend"}, -1, 0},
  });
}

TEST(TranslateProgramTest, NestedLoopsWithBreak) {
  const auto t = test::TranslateLines({"loop 3", "loop 2", "lend", "break", "lend"});
  ASSERT_EQ(t->result, -1);
  EXPECT_EQ(Words(*t), (std::vector<uint16_t>{0x0A03, 0x0A02, 0x0D01, 0x0D84, 0x0D00}));
  const auto zero = test::TranslateLines({"loop 0", "break", "seta 1", "lend"});
  ASSERT_EQ(zero->result, -1);
  EXPECT_EQ(Words(*zero), (std::vector<uint16_t>{0x0A00, 0x0D83, 0x0001, 0x0D00}));
}

TEST(TranslateProgramTest, BreakFailsInItsThreeCases) {
  CheckOutcomes({
      {{"seta 1", "break"}, 1, 17},                 // outside every loop
      {{"loop 2", "seta 1", "break"}, 2, 17},       // in a loop that is never closed
      {{"a:", "a:", "loop 2", "break", "lend"}, 3, 17},  // pass 1 stopped before the lend
      {{"loop 2", "break x", "lend"}, 1, 7},
      {{"break x"}, 0, 17},
  });
}

// Pass 1 counts word indexes past 32767; a "break" in a never-closed loop must
// not borrow the link of a loop whose index merely agrees in its low 16 bits.
TEST(TranslateProgramTest, BreakDoesNotBorrowTheLinkOfAFarLoop) {
  Lines lines = {"loop 1", "break"};
  const Lines filler = Repeat("seta 0", 65536 - 2);
  lines.insert(lines.end(), filler.begin(), filler.end());
  lines.push_back("loop 1");  // word 65536
  lines.push_back("lend");
  const auto t = test::TranslateLines(lines);
  EXPECT_EQ(t->result, 1);
  EXPECT_EQ(t->state.errorCode, 17);
}

TEST(TranslateProgramTest, LabelsAreCaseSensitiveMnemonicsAreNot) {
  const auto t = test::TranslateLines({"Top:", "top:", "SETA 1", "JMP Top", "Jmp top"});
  ASSERT_EQ(t->result, -1);
  EXPECT_EQ(Words(*t), (std::vector<uint16_t>{0x0001, 0x0C00, 0x0C00}));
  CheckOutcomes({
      {{"Top:", "jmp top"}, 1, 9},
      {{"Top:", "jmp Top:"}, 1, 9},
      {{"loop:", "seta 1", "jmp loop"}, -1, 0},
  });
}

// Labels among thousands of others: the first and the last are found, and a
// repeat of the first is refused.
TEST(TranslateProgramTest, LabelsAmongManyOthers) {
  Lines lines = {"top:", "jmp top", "jmp last"};
  for (int i = 0; i < 20000; ++i) lines.push_back("l" + std::to_string(i) + ":");
  lines.push_back("last:");
  const auto t = test::TranslateLines(lines);
  ASSERT_EQ(t->result, -1);
  EXPECT_EQ(Words(*t), (std::vector<uint16_t>{0x0C00, 0x0C02}));

  lines.push_back("top:");
  const auto repeated = test::TranslateLines(lines);
  EXPECT_EQ(repeated->result, static_cast<int32_t>(lines.size()) - 1);
  EXPECT_EQ(repeated->state.errorCode, 2);
}

TEST(TranslateProgramTest, WordLimit) {
  Lines lines = Repeat("seta 1", 126);
  lines.push_back("jmp end");
  lines.push_back("end:");  // a label after the last word has the value 127
  const auto full = test::TranslateLines(lines);
  ASSERT_EQ(full->result, -1);
  EXPECT_EQ(full->state.wordCount, 127);
  EXPECT_EQ(full->table.codeToLine[126], 126);
  EXPECT_EQ(full->table.lines[126].code, 0x0C7F);

  Lines over = Repeat("seta 1", 128);
  const auto t = test::TranslateLines(over);
  EXPECT_EQ(t->result, 127);
  EXPECT_EQ(t->state.errorCode, 5);
  EXPECT_EQ(t->state.wordCount, 0);
  EXPECT_EQ(t->table.codeToLine[126], 126);
  EXPECT_EQ(t->table.lines[127].code, 0x0001);  // stored, though it has no entry

  over.back() = "seta 300";  // the operand check comes before the limit
  CheckOutcomes({{over, 127, 10}});
}

TEST(TranslateProgramTest, LongLinesAreCutTo1023Bytes) {
  std::string line = "seta 5";
  line.resize(1022, ' ');
  CheckOutcomes({
      {{line + "x"}, 0, 7},        // 1023 bytes: the last one is read
      {{line + " x"}, -1, 0},      // 1024 bytes: the last one is cut
      {{line + " " + std::string(5000, 'x')}, -1, 0},
      {{std::string(1023, 'a') + ":"}, 0, 1},  // the colon is cut: no label
  });
}

TEST(TranslateProgramTest, AnyBytesFailCleanly) {
  std::string all;
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  CheckOutcomes({
      {{all}, 0, 1},
      {{"seta \x82\x60"}, 0, 10},
      {{"\x82\x60:", "jmp \x82\x60"}, -1, 0},
      {{"\x1b\x7f"}, 0, 1},
  });
}

}  // namespace
}  // namespace vornik
