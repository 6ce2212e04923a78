// The optical transfer signal built from a translated program: its length, its word
// sequence (header, count, code words, checksum) and the elements of every word.
#include "window/transfer_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "translator/line_table.h"
#include "window/window_context.h"

namespace vornik {
namespace {

constexpr uint16_t kHeader0 = 0x0536;
constexpr uint16_t kHeader1 = 0x0E74;

// Lays the words into the context as a translation would, each instruction line after a
// comment line. The comment lines carry codes that must never be sent: only the lines that
// codeToLine names hold code words.
void LoadTranslation(WindowContext& context, const std::vector<uint16_t>& words) {
  LineTable& table = context.lineTable;
  AllocateLineTable(int32_t(2 * words.size() + 1), table);
  table.codeToLine = EmptyCodeToLine();
  for (size_t i = 0; i < words.size(); ++i) {
    table.lines[2 * i].code = 0x1555;
    table.lines[2 * i + 1].code = int16_t(words[i]);
    table.codeToLine[i] = int32_t(2 * i + 1);
  }
  table.lines[2 * words.size()].code = 0x0AAA;
  context.translator.wordCount = int32_t(words.size());
}

const TransferStream& Encode(const std::vector<uint16_t>& words) {
  WindowContext& context = TheWindowContext();
  LoadTranslation(context, words);
  EncodeTransferStream(context);
  return context.transferStream;
}

// The stream as text: one digit per element.
std::string Elements(const TransferStream& stream) {
  std::string text;
  for (int32_t i = 0; i < stream.length; ++i) {
    text += char('0' + stream.elements[i]);
  }
  return text;
}

// Reads the words back as a receiver would: two lead-in elements, then groups of a white
// start element, 13 bits and an end marker, then two lead-out elements.
std::vector<uint16_t> ReadWords(const TransferStream& stream) {
  const std::string text = Elements(stream);
  EXPECT_GE(text.size(), 4u);
  EXPECT_EQ(text.substr(0, 2), "11") << "lead-in";
  EXPECT_EQ(text.substr(text.size() - 2), "11") << "lead-out";
  EXPECT_EQ((text.size() - 4) % 15, 0u);
  std::vector<uint16_t> words;
  for (size_t at = 2; at + 15 <= text.size() - 2; at += 15) {
    EXPECT_EQ(text[at], '0') << "start element of word " << words.size();
    EXPECT_EQ(text[at + 14], '2') << "end marker of word " << words.size();
    uint16_t word = 0;
    for (size_t bit = 1; bit <= 13; ++bit) {
      EXPECT_TRUE(text[at + bit] == '0' || text[at + bit] == '1');
      word = uint16_t((word << 1) | (text[at + bit] == '1'));
    }
    words.push_back(word);
  }
  return words;
}

std::vector<uint16_t> CodeWords(int n) {
  std::vector<uint16_t> words;
  for (int i = 0; i < n; ++i) {
    words.push_back(uint16_t((i * 0x0531 + 0x0107) & 0x1FFF));
  }
  return words;
}

TEST(TransferStreamTest, LengthAndWordSequenceForProgramsUpToTheLongest) {
  const struct {
    int n;
    int32_t length;
  } cases[] = {{0, 64}, {1, 79}, {2, 94}, {126, 1954}, {127, 1969}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    const std::vector<uint16_t> code = CodeWords(c.n);
    const TransferStream& stream = Encode(code);
    EXPECT_EQ(stream.length, c.length);

    std::vector<uint16_t> expected{kHeader0, kHeader1, uint16_t(c.n)};
    uint16_t checksum = 0;
    for (const uint16_t word : code) {
      expected.push_back(word);
      checksum ^= word;
    }
    expected.push_back(checksum);
    EXPECT_EQ(ReadWords(stream), expected);
  }
}

TEST(TransferStreamTest, ElementsOfWholeStreams) {
  const struct {
    std::vector<uint16_t> code;
    std::vector<std::string> parts;
  } cases[] = {
      // One code word 0x1FFF: it is its own checksum.
      {{0x1FFF},
       {"11", "0" "0010100110110" "2", "0" "0111001110100" "2", "0" "0000000000001" "2",
        "0" "1111111111111" "2", "0" "1111111111111" "2", "11"}},
      // No code words: the count and the checksum are fourteen white elements and an end marker.
      {{},
       {"11", "0" "0010100110110" "2", "0" "0111001110100" "2", "0" "0000000000000" "2",
        "0" "0000000000000" "2", "11"}},
  };
  for (const auto& c : cases) {
    std::string expected;
    for (const std::string& part : c.parts) {
      expected += part;
    }
    EXPECT_EQ(Elements(Encode(c.code)), expected);
  }
}

TEST(TransferStreamTest, TheChecksumIsTheExclusiveOrOfTheCodeWordsAlone) {
  const struct {
    std::vector<uint16_t> code;
    uint16_t checksum;
  } cases[] = {
      {{}, 0x0000},
      {{0x0A03, 0x0A03}, 0x0000},  // equal words cancel
      {{0x0123, 0x0456}, 0x0575},  // header words and count stay out of it
      {{0x1F00, 0x00FF, 0x1FFF}, 0x0000},
      {{0x1E01, 0x0C05, 0x1E01}, 0x0C05},
  };
  for (const auto& c : cases) {
    const std::vector<uint16_t> words = ReadWords(Encode(c.code));
    ASSERT_EQ(words.size(), c.code.size() + 4);
    EXPECT_EQ(words.back(), c.checksum) << "for " << c.code.size() << " words";
  }
}

}  // namespace
}  // namespace vornik
