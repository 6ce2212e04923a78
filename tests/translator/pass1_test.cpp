// Pass 1 on its own: label values, loop pairing and its three codes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/translate_lines.h"
#include "translator/translator.h"

namespace vornik {
namespace {

// The state holds a pointer to the table, so the table must be declared first. The whole struct is
// heap-allocated, so that pointer stays valid once it is returned.
struct Pass1 {
  LineTable table;
  TranslatorState state{&table};
  int32_t result = -1;
};

// This runs pass 1 only and keeps its result, which is -1 when nothing failed and otherwise the
// failing line.
std::unique_ptr<Pass1> RunPass1(const std::vector<std::string>& lines) {
  auto pass = std::make_unique<Pass1>();
  test::BuildLineTable(lines, pass->table);
  pass->result = ScanLabelsAndLoops(pass->state);
  return pass;
}

TEST(Pass1Test, LabelsTakeTheIndexOfTheNextInstruction) {
  // Comments and blank lines make no word, but the unknown "nosuch 9" still counts as one. So mid
  // is 1, next and also are both 2, and end, after three words, is 3.
  const auto p = RunPass1({"start:", "seta 1", "# note", "", "  mid:", "nosuch 9",
                           "\tnext: # c", "also:", "jmp start", "end:"});
  ASSERT_EQ(p->result, -1);
  const std::pair<const char*, int32_t> expected[] = {
      {"start", 0}, {"mid", 1}, {"next", 2}, {"also", 2}, {"end", 3}};
  for (const auto& [name, word] : expected) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FindLabel(p->state, name), word);
  }
}

TEST(Pass1Test, PairsEveryLendWithItsLoop) {
  // Keys are word indexes, not line indexes: the outer loop at word 0 pairs with the lend at word
  // 3. Mnemonics match in any case.
  const auto p = RunPass1({"LOOP 3", "loop 2", "lend", "Lend", "loop: ", "loop 1", "seta 1",
                           "lEnD"});
  ASSERT_EQ(p->result, -1);
  EXPECT_EQ(FindLendOfLoop(p->state, 0), 3);
  EXPECT_EQ(FindLendOfLoop(p->state, 1), 2);
  EXPECT_EQ(FindLendOfLoop(p->state, 4), 6);  // "loop:" is a label and opens nothing
  EXPECT_EQ(FindLabel(p->state, "loop"), 4);
}

TEST(Pass1Test, FaultsAndTheirLines) {
  struct Case {
    std::vector<std::string> lines;
    int32_t line;
    int32_t code;
  };
  const std::vector<Case> cases = {
      {{"a:", "seta 1", "a:"}, 2, 2},
      {{"a: seta 1"}, 0, 2},
      {{"a:\tb"}, 0, 2},
      {{"a: #c", "A:", "a:b"}, -1, 0},  // "a:b" is an instruction line
      {{"loop 1", "loop 1", "loop 1", "loop 1", "loop 1"}, 4, 3},
      {{"seta 1", "lend"}, 1, 4},
      {{"# first", "loop 1", "seta 1"}, 0, 4},
      {{"loop 1", "lend", "lend", "loop 1"}, 2, 4},
      {{}, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.lines));
    const auto p = RunPass1(c.lines);
    EXPECT_EQ(p->result, c.line);
    // The error code only matters when a line failed.
    if (c.line >= 0) {
      EXPECT_EQ(p->state.errorCode, c.code);
    }
  }
}

// Label "a" is registered with value 1 before the token that follows it fails the line.
TEST(Pass1Test, LabelFollowedByATokenIsRegisteredBeforeTheFault) {
  const auto p = RunPass1({"seta 1", "a: seta 1"});
  EXPECT_EQ(p->result, 1);
  EXPECT_EQ(p->state.errorCode, 2);
  EXPECT_EQ(FindLabel(p->state, "a"), 1);
}

}  // namespace
}  // namespace vornik
