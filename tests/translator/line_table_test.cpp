// The line table's records and the test helper that builds one from lines.
#include <gtest/gtest.h>

#include "support/translate_lines.h"
#include "translator/line_table.h"

namespace vornik {
namespace {

// Allocating replaces the records with the given count of blank ones, while codeToLine, which
// starts as all -1, keeps whatever was written into it; a count of zero or below leaves the table
// empty.
TEST(LineTableTest, AllocateMakesFreshRecordsAndLeavesTheMapAlone) {
  LineTable table;
  EXPECT_EQ(table.lineCount, 0);
  for (int32_t entry : table.codeToLine) EXPECT_EQ(entry, -1);

  AllocateLineTable(3, table);
  table.lines[1].text = "seta 1";
  table.lines[1].code = 0x0001;
  table.codeToLine[0] = 1;

  // Shrinking from 3 to 2 after filling record 1 shows the old text and code are not carried over,
  // yet codeToLine[0] still reads 1.
  AllocateLineTable(2, table);
  ASSERT_EQ(table.lineCount, 2);
  ASSERT_EQ(table.lines.size(), 2u);
  for (const SourceLine& line : table.lines) {
    EXPECT_TRUE(line.text.empty());
    EXPECT_EQ(line.code, 0);
  }
  EXPECT_EQ(table.codeToLine[0], 1);

  AllocateLineTable(0, table);
  EXPECT_EQ(table.lineCount, 0);
  EXPECT_TRUE(table.lines.empty());
  AllocateLineTable(-4, table);
  EXPECT_EQ(table.lineCount, 0);
  EXPECT_TRUE(table.lines.empty());
}

TEST(LineTableTest, FreeReleasesEveryRecord) {
  LineTable table;
  AllocateLineTable(5, table);
  // Freeing must leave the count and the records consistent at zero, so a second call finds
  // nothing left to release.
  FreeLineRecords(table);
  EXPECT_EQ(table.lineCount, 0);
  EXPECT_TRUE(table.lines.empty());
  FreeLineRecords(table);  // twice is harmless
}

TEST(TranslateLinesHelperTest, PositionsAsIfJoinedWithLineFeeds) {
  LineTable table;
  // Offsets: "seta 1" spans 0 to 6, where endPos is one past its last byte; the line feed at 6
  // puts the empty line at 7 to 7, and the next line starts at 8.
  test::BuildLineTable({"seta 1", "", "\x82\xa0x"}, table);
  ASSERT_EQ(table.lineCount, 3);
  EXPECT_EQ(table.lines[0].startPos, 0);
  EXPECT_EQ(table.lines[0].endPos, 6);
  EXPECT_EQ(table.lines[1].startPos, 7);
  EXPECT_EQ(table.lines[1].endPos, 7);
  EXPECT_EQ(table.lines[2].startPos, 8);
  EXPECT_EQ(table.lines[2].endPos, 11);  // a double-byte character counts two
}

TEST(TranslateLinesHelperTest, ProgramMemoryHighByteFirstRestFF) {
  // Program memory holds two bytes per word, high byte first: seta gives 0x0012, and jmp gives
  // 0x0C02 because x's value is 2, since the comment makes no word.
  const auto t = test::TranslateLines({"seta 0x12", "# c", "jmp x", "x:"});
  ASSERT_EQ(t->result, -1);
  const auto memory = test::FillProgramMemory(*t);
  EXPECT_EQ(memory[0], 0x00);
  EXPECT_EQ(memory[1], 0x12);
  EXPECT_EQ(memory[2], 0x0C);
  EXPECT_EQ(memory[3], 0x02);
  for (size_t i = 4; i < memory.size(); ++i) EXPECT_EQ(memory[i], 0xFF) << i;
}

}  // namespace
}  // namespace vornik
