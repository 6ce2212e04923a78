// The line highlight: which editor line is bold after a translation, RESET and STEP, and that
// no marking ever changes the editor's text.
#include <string>
#include <vector>

#include "machine/machine_state.h"
#include "platform/editor.h"
#include "window/line_highlight.h"
#include "window/main_dialog_fixture.h"

namespace vornik::testing {
namespace {

using LineHighlightTest = MainDialogTest;

int Caret(platform::WindowHandle editor) {
  int start = -1, end = -1;
  platform::EditorGetSel(editor, start, end);
  return start == end ? start : -1;
}

TEST_F(LineHighlightTest, ResetPutsTheHighlightBackOnTheFirstInstruction) {
  const std::string program = "# demo\nstart:\nseta 3\nloop 2\nadda 1\nlend\n\njmp start";
  ASSERT_TRUE(Translate(program));
  EXPECT_EQ(LineMarks(), "..B... .");
  EXPECT_EQ(Caret(Editor()), platform::EditorLineIndex(Editor(), 2));

  Command(kIdStep);
  Command(kIdStep);
  EXPECT_EQ(LineMarks(), "....B. .");

  Command(kIdReset);
  EXPECT_EQ(LineMarks(), "..B... .");
  EXPECT_EQ(Caret(Editor()), platform::EditorLineIndex(Editor(), 2));
  EXPECT_FALSE(platform::EditorGetModify(Editor()));
  EXPECT_EQ(EditorText(), program);
  EXPECT_TRUE(prompts.messages.empty());
}

// Each STEP moves the highlight to the line of the next instruction; the comment and the label
// are never marked, and the text never changes.
TEST_F(LineHighlightTest, StepFollowsTheProgramCounterOverAJumpBack) {
  const std::string program = "top:\nseta 1\n# note\njmp top";
  ASSERT_TRUE(Translate(program));
  const std::vector<std::string> marksAfterEachStep = {"...B", ".B..", "...B", ".B.."};
  EXPECT_EQ(LineMarks(), ".B..");
  for (size_t step = 0; step < marksAfterEachStep.size(); ++step) {
    SCOPED_TRACE(step);
    Command(kIdStep);
    EXPECT_EQ(LineMarks(), marksAfterEachStep[step]);
    EXPECT_EQ(EditorText(), program);
    EXPECT_FALSE(platform::EditorGetModify(Editor()));
  }
  EXPECT_TRUE(prompts.messages.empty());
}

// Positions count CP932 bytes: a restyle covers exactly the bytes of its own line.
TEST_F(LineHighlightTest, LinesWithDoubleByteCharactersAreRestyledOverExactlyTheirBytes) {
  const std::string program = "# 日本語のコメント\nseta 1 # あいう\nseta 2 # 終わり";
  ASSERT_TRUE(Translate(program));
  EXPECT_EQ(LineMarks(), ".B.");
  // "# " and eight double-byte characters, then the line feed.
  EXPECT_EQ(Caret(Editor()), 19);

  Command(kIdStep);
  EXPECT_EQ(LineMarks(), "..B");
  EXPECT_EQ(Caret(Editor()), platform::EditorLineIndex(Editor(), 2));
  EXPECT_EQ(EditorText(), program);
}

TEST_F(LineHighlightTest, AProgramWithoutInstructionsHighlightsNothing) {
  const std::string program = "# only words\nlabel:\n\nend:";
  ASSERT_TRUE(Translate(program));
  EXPECT_EQ(LineMarks(), ".. .");
  EXPECT_EQ(Context().highlightedLine, -1);
  EXPECT_EQ(EditorText(), program);
}

TEST_F(LineHighlightTest, SteppingOffTheEndOfAFullProgramLeavesNoLineHighlighted) {
  std::string program;
  for (int i = 0; i < 127; ++i) program += i == 0 ? "seta 1" : "\nseta 1";
  ASSERT_TRUE(Translate(program));
  for (int i = 0; i < 126; ++i) Command(kIdStep);
  EXPECT_EQ(Context().highlightedLine, 126);

  Command(kIdStep);  // onto word index 127, which has no line
  EXPECT_EQ(machineState.pc, 254);
  EXPECT_EQ(Context().highlightedLine, -1);
  EXPECT_EQ(LineMarks(), std::string(127, '.'));
  EXPECT_EQ(EditorText(), program);
  EXPECT_TRUE(prompts.messages.empty());
}

// A highlightedLine that names no line of the editor any more restyles nothing: the text a user
// typed in place of the old lines must not be overwritten.
TEST_F(LineHighlightTest, ClearingAStaleHighlightLeavesTheEditorAlone) {
  ASSERT_TRUE(Translate("seta 1\nseta 2\nseta 3"));
  SetEditorText("typed");
  platform::EditorSetModify(Editor(), false);

  for (const int32_t stale : {-1, 2, 7}) {
    SCOPED_TRACE(stale);
    Context().highlightedLine = stale;
    ClearLineHighlight(Context());
    EXPECT_EQ(Context().highlightedLine, stale);
    EXPECT_EQ(EditorText(), "typed");
    EXPECT_FALSE(platform::EditorGetModify(Editor()));
  }
}

}  // namespace
}  // namespace vornik::testing
