// What a load puts into the editor when its pieces join into one insertion: the modified flag
// is set by the text that comes in, never by the clearing, and the pieces' bytes join as the
// file holds them.
#include <string>

#include "window/files_fixture.h"
#include "window/program_files.h"

namespace vornik::testing {
namespace {

using namespace std::string_literals;

using LoadTextTest = MainDialogFilesTest;

TEST_F(LoadTextTest, OnlyTheLoadedTextSetsTheModifiedFlag) {
  struct Case {
    std::string file;
    bool modifiedBefore;
    bool modifiedAfter;
  };
  const Case cases[] = {
      {"", false, false}, {"", true, true}, {"\0\r\n"s, false, false},  // a NUL drops the piece's text
      {"\r\n", false, true}, {"seta 1", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.file) + (c.modifiedBefore ? " modified" : " not modified"));
    SetEditorText("old text");
    platform::EditorSetModify(Editor(), c.modifiedBefore);
    ASSERT_TRUE(LoadProgramFile(Context(), folder.Write("in.txt", c.file)));
    EXPECT_EQ(platform::EditorGetModify(Editor()), c.modifiedAfter);
    EXPECT_NE(EditorText(), "old text");
  }
}

// The pieces' texts join into one text, read as the file's bytes would be without those that a
// NUL dropped. Whether two bytes became one character shows where the caret may stand: a
// position inside a character moves to its start.
TEST_F(LoadTextTest, PiecesJoinAsBytes) {
  struct Case {
    const char* what;
    std::string file;
    int probe;   // a byte position
    int caret;   // where the caret stands when set there
    std::string text;  // UTF-8
  };
  const std::string x1020(1020, 'x');
  const Case cases[] = {
      // 0x85 0x82 is no pair, so 0x85 stands alone and 0x82 0xA0 is あ: the piece limit falls
      // inside あ.
      {"a lone lead byte before a character cut by the piece limit", "#" + x1020 + "\x85\x82\xA0\r\n", 1023, 1022,
       "#" + x1020 + "\uF785あ\n"},
      {"a lead byte before a NUL pairs with the next piece", "a\x82\0z\r\n\x60"s, 2, 1, "aＡ"},
      {"a CR before a NUL ends its line with the next piece's LF", "a\r\0"s + x1020 + "\nb", 2, 2, "a\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(LoadProgramFile(Context(), folder.Write("in.txt", c.file)));
    EXPECT_EQ(EditorText(), c.text);
    platform::EditorSetSel(Editor(), c.probe, c.probe);
    int start = 0, end = 0;
    platform::EditorGetSel(Editor(), start, end);
    EXPECT_EQ(start, c.caret);
  }
}

}  // namespace
}  // namespace vornik::testing
