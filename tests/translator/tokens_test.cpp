// Cutting lines into tokens, register names and ASCII-only case folding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "translator/tokens.h"
#include "translator/translator.h"

namespace vornik {
namespace {

// Splits a line the way both passes do and records each call's code.
struct Split {
  std::vector<std::string> tokens;
  std::vector<int32_t> codes;  // errorCode after each NextToken call
};

Split SplitLine(std::string line) {
  TranslatorState state;
  Split split;
  line.push_back('\0');
  char* token = line.data();
  while (*token == ' ' || *token == '\t') ++token;
  while (token != nullptr) {
    char* next = NextToken(token, state);
    split.tokens.emplace_back(token);
    split.codes.push_back(state.errorCode);
    token = next;
  }
  return split;
}

TEST(NextTokenTest, SplitsAtBlanksTabsAndEndsAtCommentOrLineEnd) {
  struct Case {
    std::string line;
    std::vector<std::string> tokens;
    std::vector<int32_t> codes;
  };
  const std::vector<Case> cases = {
      {"seta 5 # count", {"seta", "5"}, {7, 6}},
      {"seta 5#x", {"seta", "5"}, {7, 6}},
      {"seta\t\t5", {"seta", "5"}, {7, 6}},
      {"move a,b", {"move", "a,b"}, {7, 6}},
      {"seta 5\r\n", {"seta", "5"}, {7, 6}},
      {"seta 5 \n", {"seta", "5"}, {7, 6}},
      {"seta 5 \r x", {"seta", "5"}, {7, 6}},
      {"  \t lend", {"lend"}, {6}},
      {"a: b  c\t", {"a:", "b", "c"}, {7, 7, 6}},
      {"x#y", {"x"}, {6}},
      {"seta\v5", {"seta\v5"}, {6}},               // only blank and tab separate
      {"\x82\xa0 \x82\x60", {"\x82\xa0", "\x82\x60"}, {7, 6}},  // Shift-JIS bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Split split = SplitLine(c.line);
    EXPECT_EQ(split.tokens, c.tokens);
    EXPECT_EQ(split.codes, c.codes);
  }
}

TEST(ParseRegisterTest, NamesFoldAsciiCaseOnly) {
  struct Case {
    const char* token;
    int expected;
  };
  const Case cases[] = {
      {"a", 0}, {"B", 1}, {"r1", 2}, {"R1", 2}, {"r2", 3}, {"R3", 4}, {"r4", 5},
      {"Z", 6}, {"i", 7}, {"I", 7},
      {"r5", -1}, {"ab", -1}, {"r", -1}, {"", -1}, {"a:", -1}, {"r1x", -1},
      {"\x82\x60", -1},  // full-width A in Shift-JIS
      {"\xc1", -1},      // 'A' | 0x80: a Latin-1 fold would make it a letter
      {"r\x11", -1},     // '1' ^ 0x20: folding every byte would accept it
      {"\x01", -1},      // 'a' ^ 0x60
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    TranslatorState state;
    EXPECT_EQ(ParseRegister(c.token, state), c.expected);
    EXPECT_EQ(state.errorCode, c.expected < 0 ? 14 : 0);
  }
}

TEST(EqualsIgnoringAsciiCaseTest, FoldsOnlyLetters) {
  EXPECT_TRUE(EqualsIgnoringAsciiCase("SeTa", "seta"));
  EXPECT_TRUE(EqualsIgnoringAsciiCase("LOOP", "loop"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("seta", "set"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("set", "seta"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("@", "`"));   // 0x40 and 0x60 are no letters
  EXPECT_FALSE(EqualsIgnoringAsciiCase("[", "{"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("\x82\x60", "\x82\x80"));
  EXPECT_TRUE(EqualsIgnoringAsciiCase("\x82\x60", "\x82\x60"));
}

}  // namespace
}  // namespace vornik
