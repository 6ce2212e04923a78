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
// NUL dropped: a lead byte left at the end of a piece pairs with the next piece's first byte,
// and a CR there with the next piece's LF.
TEST_F(LoadTextTest, PiecesJoinAsBytes) {
  ASSERT_TRUE(LoadProgramFile(Context(), folder.Write("pair.txt", "a\x82\0z\r\n\x60"s)));
  EXPECT_EQ(EditorText(), "aＡ");
  platform::EditorSetSel(Editor(), 2, 2);  // inside Ａ: its start
  int start = 0, end = 0;
  platform::EditorGetSel(Editor(), start, end);
  EXPECT_EQ(start, 1);

  ASSERT_TRUE(LoadProgramFile(Context(), folder.Write("crlf.txt", "a\r\0"s + std::string(1020, 'y') + "\nb")));
  EXPECT_EQ(EditorText(), "a\nb");
}

}  // namespace
}  // namespace vornik::testing
