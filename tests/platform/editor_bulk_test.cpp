// The editor's bulk operations: a bulk edit works on a cursor of its own and hands it to the
// widget once; a replacement by the bytes already held changes formats only; ranges are
// compared and lines read without splitting a character.
#include "platform/editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include <memory>
#include <string>

#include "platform/cp932.h"
#include "platform/editor_fixture.h"
#include "platform/internal/window_registry.h"

namespace vornik::platform {
namespace {

CharFormat Bold() {
  CharFormat format = testing::Plain();
  format.bold = true;
  return format;
}

class EditorBulkTest : public testing::EditorFixture {
 protected:
  void SetText(const std::string& cp932) {
    EditorSetText(editor_, cp932);
    EditorSetModify(editor_, false);
  }
  std::pair<int, int> Selection() {
    std::pair<int, int> selection;
    EditorGetSel(editor_, selection.first, selection.second);
    return selection;
  }
};

// Inside the scope the operations see their own selection while the widget's cursor stays put
// and reports no move; the outermost scope's end hands the result over in one move.
TEST_F(EditorBulkTest, TheWidgetTakesTheBulkEditsCursorOnceAtTheEnd) {
  SetText("seta 1\nseta 2\nseta 3");
  int moves = 0;
  QObject::connect(widget_, &QPlainTextEdit::cursorPositionChanged, [&] { ++moves; });
  {
    const EditorBulkEdit bulk(editor_);
    EditorSetSel(editor_, 7, 14);
    EXPECT_EQ(Selection(), std::make_pair(7, 14));
    ASSERT_TRUE(EditorSetCharFormat(editor_, Bold()));
    EditorReplaceSel(editor_, "seta 2\n");
    {
      const EditorBulkEdit inner(editor_);
      EditorSetSel(editor_, 3, 3);
    }
    EXPECT_EQ(Selection(), std::make_pair(3, 3));
    EXPECT_EQ(widget_->textCursor().position(), 0);
    EXPECT_EQ(moves, 0);
  }
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(widget_->textCursor().position(), 3);
  EXPECT_EQ(EditorGetText(editor_), "seta 1\nseta 2\nseta 3");
  EXPECT_TRUE(EditorGetCharFormat(editor_, 7).bold);
  EXPECT_TRUE(EditorGetCharFormat(editor_, 12).bold);
  EXPECT_FALSE(EditorGetCharFormat(editor_, 14).bold);
  EXPECT_TRUE(EditorGetModify(editor_));  // the replacement sets it, as any replacement
  EXPECT_FALSE(widget_->document()->isUndoAvailable());
}

// A scope that only reads leaves the widget's cursor, its view and the user's undo steps alone.
TEST_F(EditorBulkTest, AScopeWithoutChangesTouchesNothing) {
  SetText("ab\ncd");
  EditorSetSel(editor_, 1, 1);
  QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
  QApplication::sendEvent(widget_, &typed);
  EditorSetSel(editor_, 1, 4);
  int moves = 0;
  QObject::connect(widget_, &QPlainTextEdit::cursorPositionChanged, [&] { ++moves; });
  {
    const EditorBulkEdit bulk(editor_);
    EXPECT_TRUE(EditorHolds(editor_, 4, "cd"));
  }
  EXPECT_EQ(moves, 0);
  EXPECT_EQ(Selection(), std::make_pair(1, 4));
  EXPECT_TRUE(widget_->document()->isUndoAvailable());
}

// The toolkit reports a bulk edit's changes only at its end; positions asked for on the way
// must follow every replacement all the same.
TEST_F(EditorBulkTest, PositionsFollowReplacementsInsideTheScope) {
  SetText("a\nb\nc\nd");
  const EditorBulkEdit bulk(editor_);
  EditorSetSel(editor_, 0, 1);
  EditorReplaceSel(editor_, Utf8ToCp932("漢字\nx"));  // one line more, three bytes longer
  EXPECT_EQ(EditorLineCount(editor_), 5);
  const int starts[] = {0, 5, 7, 9, 11};
  for (int line = 0; line < 5; ++line) EXPECT_EQ(EditorLineIndex(editor_, line), starts[line]) << line;
  EditorSetSel(editor_, 9, 10);
  EditorReplaceSel(editor_, "");
  EXPECT_EQ(EditorGetText(editor_), Utf8ToCp932("漢字\nx\nb\n\nd"));
  EXPECT_EQ(EditorLineIndex(editor_, 4), 10);
}

// The selection holds U+F782 (the kept byte 0x82) and '`': their bytes 0x82 0x60 would read
// as the single character Ａ. Replacing the selection by those bytes keeps both characters
// and gives them the format of the first one.
TEST_F(EditorBulkTest, ReplacingByTheHeldBytesChangesOnlyTheFormat) {
  QTextCursor cursor(widget_->document());
  cursor.insertText(QString::fromUtf8("\uF782`x"));
  EditorSetModify(editor_, false);
  EditorSetSel(editor_, 2, 2);
  EditorSetCharFormat(editor_, Bold());
  EditorReplaceSel(editor_, "y");  // "\uF782`" then a bold y, then x
  EditorSetSel(editor_, 0, 3);
  const std::string held = EditorGetLine(editor_, 0, 3);
  ASSERT_EQ(held, "\x82`y");

  EditorReplaceSel(editor_, held);
  EXPECT_EQ(widget_->document()->toPlainText(), QString::fromUtf8("\uF782`yx"));
  EXPECT_EQ(EditorGetCharFormat(editor_, 2).bold, EditorGetCharFormat(editor_, 0).bold);
  EXPECT_FALSE(EditorGetCharFormat(editor_, 3).bold);
  EXPECT_EQ(Selection(), std::make_pair(3, 3));
  EXPECT_TRUE(EditorGetModify(editor_));
}

// A large insertion shows the vertical scroll bar before the text goes in (so the toolkit does
// not lay every line out again when the bar appears) and gives the policy back at the end.
TEST_F(EditorBulkTest, ALargeInsertionEndsWithTheScrollBarItNeeds) {
  dialog_->show();
  QScrollBar* bar = widget_->verticalScrollBar();
  ASSERT_FALSE(bar->isVisible());
  std::string lines;
  for (int i = 0; i < 2000; ++i) lines += "seta 1\n";
  {
    const EditorBulkEdit bulk(editor_);
    EditorReplaceSel(editor_, lines);
    EXPECT_TRUE(bar->isVisible());
  }
  EXPECT_EQ(widget_->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(EditorLineCount(editor_), 2001);
}

TEST_F(EditorBulkTest, HoldsComparesOnlyWholeCharactersAtTheirPlace) {
  SetText(Utf8ToCp932("あい\nseta 1\n"));  // あ 0-1, い 2-3, LF 4, seta 1 at 5
  struct Case {
    int start;
    std::string bytes;
    bool held;
  };
  const Case cases[] = {
      {0, Utf8ToCp932("あい\n"), true},  {5, "seta 1\n", true},      {5, "seta 1\n\n", false},
      {2, Utf8ToCp932("い"), true},      {1, "\xA0\x82\xA2", false},  // from inside あ
      {0, "\x82", false},                 // ends inside あ
      {5, "seta 2", false},               {12, "", true},             {13, "", false},
      {-1, "", false},                    {3, "\xA2\n", false},       {4, "\nseta", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EditorHolds(editor_, c.start, c.bytes), c.held) << c.start << " " << ::testing::PrintToString(c.bytes);
  }
}

// A line read with too little room ends before the character that does not fit whole, and
// gets its line break only when everything before it fitted.
TEST_F(EditorBulkTest, GetLineNeverSplitsACharacter) {
  SetText(Utf8ToCp932("aあい\nb"));
  struct Case {
    size_t room;
    std::string bytes;
  };
  const Case cases[] = {
      {1, "a"}, {2, "a"}, {3, Utf8ToCp932("aあ")}, {4, Utf8ToCp932("aあ")}, {5, Utf8ToCp932("aあい")},
      {6, Utf8ToCp932("aあい\n")}, {0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EditorGetLine(editor_, 0, c.room), c.bytes) << c.room;
}

}  // namespace
}  // namespace vornik::platform
