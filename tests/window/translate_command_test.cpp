// The translate button: its boxes, the run buttons, the marked lines, the editor's modified
// flag and the program memory it writes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/program_memory.h"
#include "platform/editor.h"
#include "resources/message_table.h"
#include "window/main_dialog_fixture.h"

namespace vornik::testing {
namespace {

using TranslateCommandTest = MainDialogTest;

const int kRunButtons[] = {kIdStartPause, kIdStep, kIdReset, kIdTransfer};

// The program memory: `words` from byte 0, 0xFF everywhere after them.
void ExpectProgramMemory(const std::vector<uint8_t>& words) {
  std::array<uint8_t, 256> expected;
  expected.fill(0xFF);
  std::copy(words.begin(), words.end(), expected.begin());
  EXPECT_EQ(programMemory.bytes, expected);
}

TEST_F(TranslateCommandTest, SuccessShowsItsBoxEnablesTheRunButtonsAndHighlightsTheFirstInstruction) {
  const std::string program = "seta 5\nerr";
  SetEditorText(program);
  Command(kIdTranslate);

  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].owner, dialog);
  EXPECT_EQ(prompts.messages[0].text, "正常に変換できました");
  EXPECT_EQ(prompts.messages[0].title, "Congratulations");
  EXPECT_EQ(prompts.messages[0].icon, platform::MessageIcon::Information);
  for (const int id : kRunButtons) EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(kIdTranslate));
  EXPECT_EQ(LineMarks(), "B.");
  int start = -1, end = -1;
  platform::EditorGetSel(Editor(), start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);
  EXPECT_FALSE(platform::EditorGetModify(Editor()));
  EXPECT_EQ(EditorText(), program);
  ExpectProgramMemory({0x00, 0x05, 0x1F, 0xFF});
}

struct FaultCase {
  const char* program;
  const char* marks;
  int32_t errorCode;
};

// After a good translation, a faulty one marks only its line in bold red, shows the code's
// message and switches the run buttons off; the program memory keeps the previous program.
TEST_F(TranslateCommandTest, FailureMarksTheFaultyLineAloneAndDisablesTheRunButtons) {
  const FaultCase cases[] = {
      {"seta 1\nfoo 3\nseta 2", ".R.", 1},
      {"seta 1\nseta 256\nseta 2", ".R.", 10},
      {"# open loop\nloop 2\nseta 1", "R..", 4},  // loops left open name line 0
      {"jmp nowhere", "R", 9},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.program);
    ASSERT_TRUE(Translate("seta 5\nerr"));
    SetEditorText(c.program);
    Command(kIdTranslate);

    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].owner, dialog);
    EXPECT_EQ(prompts.messages[0].text, MessageTable[c.errorCode]);
    EXPECT_EQ(prompts.messages[0].title, "残念");
    EXPECT_EQ(prompts.messages[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(LineMarks(), c.marks);
    for (const int id : kRunButtons) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(kIdTranslate));
    EXPECT_TRUE(platform::EditorGetModify(Editor()));
    EXPECT_FALSE(Context().translated);
    EXPECT_EQ(EditorText(), c.program);
    ExpectProgramMemory({0x00, 0x05, 0x1F, 0xFF});
  }
}

struct MemoryCase {
  const char* program;
  std::vector<uint8_t> words;
};

TEST_F(TranslateCommandTest, ProgramMemoryHoldsTheWordsHighByteFirstAndThen0xFF) {
  const MemoryCase cases[] = {
      {"seta 5\nerr", {0x00, 0x05, 0x1F, 0xFF}},
      {"# demo\nstart:\nseta 3\nloop 2\nadda 1\nlend\n\njmp start",
       {0x00, 0x03, 0x0A, 0x02, 0x02, 0x01, 0x0D, 0x01, 0x0C, 0x00}},
      {"# comments and labels only\nhere:", {}},
      {"", {}},
  };
  for (const MemoryCase& c : cases) {
    SCOPED_TRACE(c.program);
    programMemory.bytes.fill(0);
    ASSERT_TRUE(Translate(c.program));
    ExpectProgramMemory(c.words);
    EXPECT_EQ(EditorText(), c.program);
  }
}

TEST_F(TranslateCommandTest, AnEmptyEditorTranslatesToAnEmptyProgram) {
  programMemory.bytes.fill(0);
  SetEditorText("");
  Command(kIdTranslate);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].title, "Congratulations");
  ExpectProgramMemory({});
  for (const int id : kRunButtons) EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_EQ(Context().highlightedLine, -1);
  EXPECT_EQ(Context().lineTable.lineCount, 1);
  EXPECT_EQ(EditorText(), "");
}

TEST_F(TranslateCommandTest, AFullProgramFillsAllButTheLastWord) {
  std::string program;
  std::vector<uint8_t> words;
  for (int i = 0; i < 127; ++i) {
    program += "seta " + std::to_string(i) + "\n";
    words.insert(words.end(), {0x00, uint8_t(i)});
  }
  program.pop_back();
  ASSERT_TRUE(Translate(program));
  ExpectProgramMemory(words);
  EXPECT_EQ(programMemory.bytes[254], 0xFF);
  EXPECT_EQ(programMemory.bytes[255], 0xFF);

  // One word more is too long: reported at the 128th instruction's line.
  SetEditorText(program + "\nseta 1");
  Command(kIdTranslate);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, MessageTable[5]);
  EXPECT_EQ(Context().highlightedLine, 127);
  EXPECT_EQ(LineMarks(), std::string(127, '.') + "R");
}

// A second translation, with the highlight moved away from the first instruction meanwhile,
// gives the same memory and puts the highlight back; the text never changes.
TEST_F(TranslateCommandTest, TranslatingTwiceGivesTheSameProgramAndLeavesTheTextAlone) {
  const std::string program = "# 二回目\ntop:\nseta 3 # 三\nadda 1\njmp top";
  ASSERT_TRUE(Translate(program));
  const auto first = programMemory.bytes;
  Command(kIdStep);
  EXPECT_EQ(LineMarks(), "...B.");

  prompts.messages.clear();
  Command(kIdTranslate);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].title, "Congratulations");
  EXPECT_EQ(programMemory.bytes, first);
  EXPECT_EQ(LineMarks(), "..B..");
  EXPECT_EQ(EditorText(), program);
  EXPECT_FALSE(platform::EditorGetModify(Editor()));
}

struct LongLineCase {
  const char* name;
  std::string firstLine;
  size_t keptBytes;
};

// Lines are read as at most 1023 bytes. A cut never splits a double-byte character, which
// would otherwise be re-inserted as a stray byte and change the text.
TEST_F(TranslateCommandTest, LongLinesAreCutAt1023BytesWithoutChangingTheText) {
  const std::string aa = platform::Utf8ToCp932("あ");
  const LongLineCase cases[] = {
      {"exactly 1023", "#" + std::string(1022, 'x'), 1023},
      {"longer", "#" + std::string(1100, 'x'), 1023},
      {"double-byte across the cut", "#" + std::string(1021, 'x') + aa + aa, 1022},
  };
  for (const LongLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = c.firstLine + "\nseta 1";
    platform::EditorSetText(Editor(), text);
    prompts.messages.clear();
    Command(kIdTranslate);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, "Congratulations");
    EXPECT_EQ(Context().lineTable.lines[0].text.size(), c.keptBytes);
    EXPECT_EQ(platform::EditorGetText(Editor()), text);
    EXPECT_EQ(Context().highlightedLine, 1);
  }
}

}  // namespace
}  // namespace vornik::testing
