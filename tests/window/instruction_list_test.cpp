// The instruction list: its entries, the help texts it shows, and insertion into the editor.
#include <sstream>
#include <string>
#include <vector>

#include "platform/editor.h"
#include "resources/instruction_help_table.h"
#include "resources/start_text.h"
#include "window/main_dialog_fixture.h"

namespace vornik::testing {
namespace {

constexpr const char* kNames =
    "label: mtr addmtr bbtp bbtn sens bsne bsef bser bsel ledon ledoff mtrld mtrst jmp loop lend "
    "break ltop wait call ret seta setb adda addb anda andb ora orb cmpa cmpb beq bne bgt blt move "
    "rora rorb rola rolb rord rold waitv addav addbv subav subbv andav andbv orav orbv xorav xorbv "
    "cmpav cmpbv skpuart uarts uartr err";

using InstructionListTest = MainDialogTest;

TEST_F(InstructionListTest, ListsTheSixtyNamesInTableOrder) {
  std::istringstream names(kNames);
  std::vector<std::string> expected;
  for (std::string name; names >> name;) expected.push_back(name);
  ASSERT_EQ(expected.size(), 60u);
  const platform::WindowHandle list = Control(kIdInstructionList);
  ASSERT_EQ(platform::ComboGetCount(list), 60);
  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(platform::ComboGetText(list, i), expected[i]) << i;
    EXPECT_EQ(InstructionHelpTable[i].name, expected[i]) << i;
  }
}

// Every help text: a usage line (the mnemonic first), an empty line, then description lines,
// separated by single line feeds.
TEST(InstructionHelpTableTest, EveryHelpTextHasUsageLineEmptyLineAndDescription) {
  for (size_t row = 0; row < InstructionHelpTable.size(); ++row) {
    const InstructionHelp& entry = InstructionHelpTable[row];
    SCOPED_TRACE(std::string(entry.name));
    const size_t gap = entry.help.find("\n\n");
    ASSERT_NE(gap, std::string_view::npos);
    const std::string_view usage = entry.help.substr(0, gap);
    const std::string_view description = entry.help.substr(gap + 2);
    if (row == 0) {
      EXPECT_EQ(usage, "ラベル");
    } else {
      EXPECT_EQ(usage.substr(0, usage.find(' ')), entry.name);
    }
    EXPECT_FALSE(description.empty());
    EXPECT_EQ(description.find("\n\n"), std::string_view::npos);
    EXPECT_NE(description.front(), '\n');
    EXPECT_EQ(entry.help.find('\r'), std::string_view::npos);
  }
  EXPECT_EQ(InstructionHelpTable[56].name, "skpuart");
  EXPECT_EQ(InstructionHelpTable[56].help.substr(0, 9), "skpuart\n\n");
}

// A change of selection shows the row's help text; the list's other notifications do nothing.
TEST_F(InstructionListTest, SelectionChangeShowsTheHelpText) {
  struct Case {
    int row;
    const char* help;
  };
  const Case cases[] = {
      {0, "ラベル\n\nジャンプ先の指定\n最後はコロンで区切る"},
      {1, "mtr [r] [l]\n\nモータを回す\nr,l は -7～7 の値で左右のモータパワー\n(8 は急停止) "},
      {5, "sens [ir] [il]\n\nスキャンパワー ir, il で障害物をスキャンする\nir, il は 0～15 の値"},
      {22, "seta [n]\n\n[A]=n"},
      {36, "move [reg1] [reg2]\n\n[reg1]=[reg2]\nレジスタは a,b,r1～r4,z,i で指定"},
      {53, "xorbv [reg]\n\n[B] ^= [reg]\nレジスタは a,b,r1～r4,z,i で指定"},
      {55, "cmpbv [reg]\n\ncompb の変数指定版\nレジスタは a,b,r1～r4,z,i で指定"},
      {59, "err\n\n強制的にエラーにする"},
  };
  const platform::WindowHandle list = Control(kIdInstructionList);
  for (const Case& c : cases) {
    platform::ComboSetCurSel(list, c.row);
    Command(kIdInstructionList, platform::kComboSelChange);
    EXPECT_EQ(Text(kIdInfoPanel), c.help) << c.row;
  }
}

TEST_F(InstructionListTest, OtherListNotificationsChangeNothing) {
  platform::ComboSetCurSel(Control(kIdInstructionList), 10);
  for (const uint16_t notification : {platform::kComboDropDown, platform::kComboCloseUp, platform::kButtonClicked}) {
    EXPECT_TRUE(DispatchDialogMessage(Context(), platform::kMsgCommand,
                                      platform::MakeCommandParam(kIdInstructionList, notification)))
        << notification;
    EXPECT_EQ(Text(kIdInfoPanel), StartText) << notification;
  }
  EXPECT_EQ(EditorText(), "");
}

// The name goes in at the start of the selection (two blanks before every mnemonic, none
// before "label:"), selected text stays behind it, and the caret ends behind the name.
// Positions are CP932 bytes: "あ" and "い" take two each.
TEST_F(InstructionListTest, InsertionGoesToTheStartOfTheSelection) {
  struct Case {
    const char* text;
    int selStart, selEnd;
    int row;
    const char* result;
    int caret;
  };
  const Case cases[] = {
      {"", 0, 0, 0, "label:", 6},
      {"", 0, 0, 1, "  mtr", 5},
      {"abcd", 2, 2, 59, "ab  errcd", 7},
      {"ab\ncd", 1, 4, 14, "a  jmpb\ncd", 6},
      {"seta 1\n", 0, -1, 0, "label:seta 1\n", 6},
      {"あい", 2, 4, 0, "あlabel:い", 8},
      {"あい\n", 5, 5, 10, "あい\n  ledon", 12},
  };
  const platform::WindowHandle list = Control(kIdInstructionList);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " row " << c.row);
    SetEditorText(c.text);
    platform::EditorSetModify(Editor(), false);
    platform::EditorSetSel(Editor(), c.selStart, c.selEnd);
    platform::ComboSetCurSel(list, c.row);
    Command(kIdInsert);
    EXPECT_EQ(EditorText(), c.result);
    int start = -1;
    int end = -1;
    platform::EditorGetSel(Editor(), start, end);
    EXPECT_EQ(start, c.caret);
    EXPECT_EQ(end, c.caret);
    EXPECT_TRUE(platform::EditorGetModify(Editor()));
    EXPECT_EQ(Text(kIdInfoPanel), StartText);  // inserting shows no help
  }
}

}  // namespace
}  // namespace vornik::testing
