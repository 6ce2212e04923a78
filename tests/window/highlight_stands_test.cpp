// Highlighting writes a line only where its recorded text still stands at its recorded place:
// STEP, RESET, PAUSE, the stop and 変換 never write an old program line into the editor, even
// while the run gate lets them run (the modified flag clear and the program translated).
#include <string>
#include <vector>

#include "window/files_fixture.h"

namespace vornik::testing {
namespace {

using HighlightStandsTest = MainDialogFilesTest;

// The empty file's load leaves the modified flag clear and `translated` set, so the gate lets
// STEP and RESET through: they must find the editor empty and leave it so.
TEST_F(HighlightStandsTest, AfterLoadingAnEmptyFileNothingOldIsWritten) {
  ASSERT_TRUE(Translate("  mtr 3 -2\n  ledon\n  err"));
  Choose(kIdLoad, folder.Write("empty.txt", ""));
  ASSERT_FALSE(platform::EditorGetModify(Editor()));
  ASSERT_TRUE(Context().translated.load());

  for (const int command : {kIdStep, kIdReset, kIdStep}) {
    SCOPED_TRACE(command);
    Command(command);
    EXPECT_EQ(EditorText(), "");
    EXPECT_EQ(Context().highlightedLine, -1);
    EXPECT_FALSE(platform::EditorGetModify(Editor()));
  }
  EXPECT_TRUE(prompts.messages.empty());
  const std::string saved = folder.PathOf("saved.txt");
  Choose(kIdSave, saved);
  EXPECT_EQ(TempFolder::Read(saved), "\r\n");
}

struct EditCase {
  const char* name;
  const char* program;
  int stepsBefore;            // STEPs before the edit
  int start, end;             // the byte range replaced
  const char* typed;
  std::vector<int> commands;  // pressed afterwards, each with the flag cleared by hand
  const char* marks;          // the lines' formats at the end
  int32_t highlightedLine;
};

// Each edit moves or changes recorded lines, and the flag is cleared by hand, so every command
// passes the gate. The edited text survives them all: a line is marked or unmarked only where
// its recorded text still stands, and one that no longer stands keeps what it shows.
TEST_F(HighlightStandsTest, EditedLinesAreNeverOverwritten) {
  const EditCase cases[] = {
      {"the next instruction's line replaced", "seta 1\nseta 2\nseta 3", 0, 7, 13, "adda 9",
       {kIdStep, kIdReset, kIdStep}, "...", -1},
      {"the highlighted line changed", "seta 1\nseta 2\nseta 3", 0, 0, 0, "x", {kIdStep, kIdStep}, "B..", -1},
      {"every line moved by a line inserted before", "seta 1\nseta 2\nseta 3", 1, 0, 0, "# new\n",
       {kIdStep, kIdReset}, "..B.", -1},
      {"only the lines behind the edit moved", "seta 1\nseta 2\nseta 3", 0, 13, 13, "\n# new",
       {kIdStep, kIdReset}, "B...", 0},
      {"the stopping line replaced", "seta 1\nerr", 1, 7, 10, "# e", {kIdStep}, ".B", -1},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Translate(c.program));
    for (int i = 0; i < c.stepsBefore; ++i) Command(kIdStep);
    platform::EditorSetSel(Editor(), c.start, c.end);
    platform::EditorReplaceSel(Editor(), c.typed);
    const std::string edited = EditorText();

    for (const int command : c.commands) {
      platform::EditorSetModify(Editor(), false);
      Command(command);
      EXPECT_EQ(EditorText(), edited) << command;
    }
    EXPECT_EQ(LineMarks(), c.marks);
    EXPECT_EQ(Context().highlightedLine, c.highlightedLine);
    prompts.messages.clear();
  }
}

// PAUSE after an edit during the run with the flag cleared by hand: the line of the pc moved, so
// nothing is marked and the edit stays.
TEST_F(HighlightStandsTest, PauseLeavesAMovedLineAlone) {
  ASSERT_TRUE(Translate("top:\nadda 1\njmp top"));
  Command(kIdStartPause);
  platform::EditorSetSel(Editor(), 0, 0);
  platform::EditorReplaceSel(Editor(), "# run\n");
  platform::EditorSetModify(Editor(), false);
  Command(kIdStartPause);
  EXPECT_EQ(EditorText(), "# run\ntop:\nadda 1\njmp top");
  EXPECT_EQ(Context().highlightedLine, -1);
  EXPECT_EQ(LineMarks(), "....");
}

}  // namespace
}  // namespace vornik::testing
