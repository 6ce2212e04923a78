// Bytes stay bytes: whatever a file holds comes back from load, 変換, STEP and save as it was,
// except that a character with two codes is written in its preferred one. 変換 and the
// highlight change formats only, never the text.
#include <string>
#include <vector>

#include "window/files_fixture.h"

namespace vornik::testing {
namespace {

struct BytesCase {
  const char* name;
  std::string line;   // the file's first line, a comment, without its line end
  std::string saved;  // what the save writes for it
};

// A comment line whose tail starts at the byte given.
std::string Comment(size_t tailAt, const std::string& tail) { return "#" + std::string(tailAt - 1, 'x') + tail; }

using BytesRoundTripTest = MainDialogFilesTest;

TEST_F(BytesRoundTripTest, LoadTranslateStepAndSaveKeepEveryByte) {
  const std::vector<BytesCase> cases = {
      // 0xEE 0xED is no character: 0xEE stands alone, 0xED 0x5B is 倞. Its preferred code
      // 0xFA 0x77 would pair with the 0xEE, so it keeps a code that does not.
      {"an undefined pair before a character with two codes", "# \xEE\xED\x5B", "# \xEE\xED\x5B"},
      {"a character with two codes takes its preferred one", "# \xED\x5B", "# \xFA\x77"},
      {"NEC row 13 gives way to the JIS row", "# \x87\x9A", "# \x81\xE6"},
      {"a lead byte at the end of the line", "# \x82", "# \x82"},
      {"a lead byte before a byte that is no trail", "# \x82 x", "# \x82 x"},
      {"an unassigned pair", "# \x85\x40", "# \x85\x40"},
      {"bytes that are no character at all", "# \x80\xA0\xFD\xFE\xFF", "# \x80\xA0\xFD\xFE\xFF"},
      {"DEL, which nobody can type or paste", "# a\x7F" "b", "# a\x7F" "b"},
      // 変換 reads at most 1023 bytes of a line: the cut falls inside 倞, behind the lone 0xEE.
      {"the 1023-byte cut inside a character behind a lone lead byte", Comment(1021, "\xEE\xED\x5B"),
       Comment(1021, "\xEE\xED\x5B")},
      {"the 1023-byte cut inside a double-byte character", Comment(1022, "\x82\xA0\x82\xA2"),
       Comment(1022, "\x82\xA0\x82\xA2")},
      // The load reads 1023-byte pieces: this one ends in 0xEE 0xED, the next begins with 0x5B.
      {"a broken pair at the load's piece limit", Comment(1021, "\xEE\xED\x5B tail"), Comment(1021, "\xEE\xED\x5B tail")},
      {"a double-byte character across the load's piece limit", Comment(1022, "\x82\xA0 tail"),
       Comment(1022, "\x82\xA0 tail")},
  };
  for (const BytesCase& c : cases) {
    SCOPED_TRACE(c.name);
    Choose(kIdLoad, folder.Write("in.txt", c.line + "\r\nseta 1\r\n"));
    const std::string loaded = platform::EditorGetText(Editor());

    prompts.messages.clear();
    Command(kIdTranslate);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, "Congratulations");
    EXPECT_EQ(platform::EditorGetText(Editor()), loaded);
    EXPECT_FALSE(platform::EditorGetModify(Editor()));
    Command(kIdStep);
    Command(kIdReset);
    EXPECT_EQ(platform::EditorGetText(Editor()), loaded);
    EXPECT_EQ(LineMarks(), ".B ");

    const std::string out = folder.PathOf("out.txt");
    Choose(kIdSave, out);
    EXPECT_EQ(TempFolder::Read(out), c.saved + "\r\nseta 1\r\n");
    // And the saved file loads as the same text.
    Choose(kIdLoad, out);
    EXPECT_EQ(platform::EditorGetText(Editor()), loaded);
    prompts.messages.clear();
  }
}

// 変換 reads at most 1023 bytes of a line, and cuts between the editor's own characters: a
// lone lead byte in front of a character must not make the cut seem to fall behind it.
TEST_F(BytesRoundTripTest, TheLineCutNeverSplitsACharacterOfTheEditor) {
  const std::string cases[] = {
      Comment(1021, "\x85\x82\xA0"),  // 0x85 alone, then あ across the cut
      Comment(1021, "\xEE\xED\x5B"),  // 0xEE alone, then 倞 across the cut
  };
  for (const std::string& line : cases) {
    SCOPED_TRACE(::testing::PrintToString(line.substr(1021)));
    const std::string text = line + "\nseta 1";
    platform::EditorSetText(Editor(), text);
    prompts.messages.clear();
    Command(kIdTranslate);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(Context().lineTable.lines[0].text.size(), 1022u);
    EXPECT_EQ(platform::EditorGetText(Editor()), text);
    EXPECT_EQ(LineMarks(), ".B");
  }
}

}  // namespace
}  // namespace vornik::testing
