// The CP932 codec: characters and their bytes, kept bytes of broken sequences, the bytes
// Windows writes for characters with several encodings, UTF-8 on top.
#include "platform/cp932.h"

#include <gtest/gtest.h>

#include <string>

namespace vornik::platform {
namespace {

struct CharacterCase {
  const char* utf8;
  std::string cp932;
};

class Cp932Characters : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(Cp932Characters, ConvertBothWays) {
  const CharacterCase& c = GetParam();
  EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932);
  EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Cp932Characters,
    ::testing::Values(CharacterCase{"seta 1", "seta 1"}, CharacterCase{"\t\\~", "\t\\~"},
                      CharacterCase{"ｱﾟ", "\xB1\xDF"},                           // half-width katakana: 1 byte
                      CharacterCase{"あ漢ー", "\x82\xA0\x8A\xBF\x81\x5B"},       // 2 bytes each
                      CharacterCase{"～", "\x81\x60"},                           // U+FF5E, the Windows table
                      CharacterCase{"ＭＳ ゴシック", "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E"},
                      CharacterCase{"\uE000", "\xF0\x40"}));                     // user-defined area

TEST(Cp932, ByteLengthsAndHeldCharacters) {
  struct Case {
    char32_t c;
    int length;
  };
  const Case cases[] = {
      {U'A', 1},     {U'\0', 1},      {U'\uFF71', 1},  // ｱ
      {U'\u3042', 2}, {U'\uFF5E', 2},  // あ, ～
      {U'\u301C', 0},                  // 〜: SHIFT_JIS has it at 0x8160, CP932 does not
      {U'\u20AC', 0},                  // €: not in CP932
      {U'\U0001F600', 0},              // emoji
      {U'\u00A5', 0}, {U'\u203E', 0},  // ¥ and ‾: written as 0x5C and 0x7E but never read back
      {U'\uF782', 1},                  // kept lead byte 0x82
      {U'\uF741', 0},                  // 'A' is a character of its own, never a kept byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << uint32_t(c.c));
    EXPECT_EQ(Cp932ByteLength(c.c), c.length);
    EXPECT_EQ(IsCp932Character(c.c), c.length != 0);
  }
}

TEST(Cp932, UnmappableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(UnicodeToCp932(U"a\u20ACb\U0001F600\u301C"), "a?b??");
  EXPECT_EQ(Utf8ToCp932("a€b😀"), "a?b?");
}

TEST(Cp932, BrokenSequencesAreKeptByteForByte) {
  const std::string cases[] = {
      "\x82",        "a\x82",         "\x82\x20", "\x80",     "\xFF", "\xA0", "\xFD\xFE",
      "\x82\x7F",    "\x85\x82\xA0",  "\xEF\x40" /* unassigned pair */, std::string("\x82\0", 2),
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_EQ(UnicodeToCp932(Cp932ToUnicode(bytes)), bytes);
    EXPECT_EQ(Utf8ToCp932(Cp932ToUtf8(bytes)), bytes);
  }
  // A lead byte without a valid trail keeps only itself; the next byte is read anew.
  EXPECT_EQ(Cp932ToUnicode("\x82\x20"), U"\uF782 ");
  EXPECT_EQ(Cp932ToUnicode("\x85\x82\xA0"), U"\uF785\u3042");  // 0x85 0x82 is unassigned
  EXPECT_EQ(Cp932ToUnicode("\x82"), U"\uF782");
}

TEST(Cp932, EveryByteAndPairReadComesBackAsBytesThatReadTheSame) {
  auto check = [](const std::string& bytes) {
    const std::u32string once = Cp932ToUnicode(bytes);
    EXPECT_EQ(Cp932ToUnicode(UnicodeToCp932(once)), once) << testing::PrintToString(bytes);
  };
  for (int b = 0; b < 256; ++b) check(std::string(1, char(b)));
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int trail = 0; trail <= 0xFF; ++trail) check(std::string{char(lead), char(trail)});
  }
}

TEST(Cp932, CharactersWithSeveralEncodingsGetTheBytesWindowsWrites) {
  struct Case {
    char32_t c;
    std::string bytes;
    std::string duplicate;
  };
  const Case cases[] = {
      {U'\u2252', "\x81\xE0", "\x87\x90"},  // ≒: JIS row before the NEC row 13
      {U'\uFFE2', "\x81\xCA", "\xEE\xF9"},  // ￢
      {U'\u2160', "\x87\x54", "\xFA\x4A"},  // Ⅰ: NEC row 13 before the IBM rows
      {U'\u2170', "\xFA\x40", "\xEE\xEF"},  // ⅰ: the IBM rows before the NEC-selected ones
      {U'\u7E8A', "\xFA\x5C", "\xED\x40"},  // 纊
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(Cp932ToUnicode(c.duplicate), std::u32string(1, c.c));
    EXPECT_EQ(UnicodeToCp932(std::u32string(1, c.c)), c.bytes);
  }
}

TEST(Cp932, InvalidUtf8BecomesQuestionMarks) {
  struct Case {
    std::string utf8;
    std::string cp932;
  };
  const Case cases[] = {
      {"a\xC3", "a?"},                  // cut short
      {"\xC0\xAF", "??"},               // overlong
      {"\xED\xA0\x80", "???"},          // surrogate
      {"\xF4\x90\x80\x80", "????"},     // beyond U+10FFFF
      {"\x80x", "?x"},                  // stray continuation byte
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << testing::PrintToString(c.utf8);
}

}  // namespace
}  // namespace vornik::platform
