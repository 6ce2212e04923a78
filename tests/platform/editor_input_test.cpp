// What the user types, commits through an input method or pastes into the program editor:
// counterparts go in, what a file cannot hold stays out and the rest goes in; keys that are
// commands still act; text without a format of its own shows in the editor's default format,
// the format that was set on the empty editor, also after all text has been removed.
#include "platform/editor.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <string>

#include "platform/cp932.h"
#include "platform/editor_fixture.h"

namespace vornik::platform {
namespace {

using testing::BoldRed;
using testing::Plain;

class EditorInputTest : public testing::EditorFixture {
 public:
  std::string Text() { return Cp932ToUtf8(EditorGetText(editor_)); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget_, &press);
  }
  void Type(const char* utf8) { Key(Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(utf8)); }
  void Paste(const char* utf8) {
    QApplication::clipboard()->setText(QString::fromUtf8(utf8));
    widget_->paste();
  }
  void Commit(const char* utf8) {
    QInputMethodEvent event;
    event.setCommitString(QString::fromUtf8(utf8));
    QApplication::sendEvent(widget_, &event);
  }
  void SelectAllAndDelete() {
    Key(Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    Key(Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7F"));
  }
  // The laid-out width of the line: lines of "i" and of "W" are as wide only in a
  // monospace font.
  double LineWidth(int line) {
    const QTextBlock block = widget_->document()->findBlockByNumber(line);
    widget_->document()->documentLayout()->blockBoundingRect(block);  // lays the block out
    return block.layout()->lineAt(0).naturalTextWidth();
  }
  void ExpectPlain(int position) {
    const CharFormat format = EditorGetCharFormat(editor_, position);
    EXPECT_EQ(format.faceName, "ＭＳ ゴシック") << position;
    EXPECT_EQ(format.heightTwips, 200) << position;
    EXPECT_FALSE(format.bold) << position;
    EXPECT_EQ(format.colour, Rgb(0, 0, 0)) << position;
    EXPECT_EQ(format.charSet, 128) << position;
  }
};

TEST_F(EditorInputTest, APasteKeepsWhatAFileCanHoldAndIsNeverRefusedWhole) {
  EditorSetText(editor_, "ab");
  EditorSetModify(editor_, false);
  EditorSetSel(editor_, 1, 1);
  Paste("seta 1 ; 〜\r\nledon\x1A\r\n\u00A5\u20AC end");
  EXPECT_EQ(EditorGetText(editor_), "aseta 1 ; \x81\x60\nledon\n\\ endb");
  EXPECT_TRUE(EditorGetModify(editor_));
  widget_->undo();  // the paste stays one undoable step
  EXPECT_EQ(Text(), "ab");
}

TEST_F(EditorInputTest, PastedParagraphAndLineSeparatorsAreLineBreaks) {
  Paste("one\u2029two\u2028three\rfour\nfive");
  EXPECT_EQ(Text(), "one\ntwo\nthree\nfour\nfive");
  EXPECT_EQ(EditorLineCount(editor_), 5);
}

TEST_F(EditorInputTest, InputThatHoldsNothingToKeepChangesNothing) {
  EditorSetText(editor_, "ab");
  EditorSetModify(editor_, false);
  EditorSetSel(editor_, 1, 1);
  Paste("\u20AC\x1A");
  Type("\u20AC");
  Type("\U0001F600");
  Commit("\u20AC");
  EXPECT_EQ(Text(), "ab");
  EXPECT_FALSE(EditorGetModify(editor_));
}

TEST_F(EditorInputTest, TypedAndCommittedTextGoesThroughTheSameFilter) {
  Type("〜");
  Type("x\u20AC");
  Commit("\u00A5\u20ACあ\u2212");
  Type("\u00A2");
  EXPECT_EQ(EditorGetText(editor_), "\x81\x60x\\\x82\xA0\x81\x7C\x81\x91");
}

TEST_F(EditorInputTest, CommandKeysStillActAndShiftReturnBreaksTheLine) {
  Type("ab");
  Key(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
  Key(Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
  Key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
  Type("c");
  EXPECT_EQ(Text(), "a\n\tc");
  EXPECT_EQ(EditorLineCount(editor_), 2);
  Key(Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1A"));  // undo, no Ctrl-Z character
  EXPECT_EQ(Text(), "a\n");
}

TEST_F(EditorInputTest, TextTypedIntoTheFreshEditorAndAfterDeletingAllIsPlain) {
  // As the dialog's set-up does: the plain format on the fresh, empty editor.
  ASSERT_TRUE(EditorSetCharFormat(editor_, Plain()));
  EXPECT_FALSE(EditorGetModify(editor_));
  Key(Qt::Key_End);  // a moved caret forgets its insertion format
  Type("iiiiiiii");
  Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  Type("WWWWWWWW");
  ExpectPlain(0);
  ExpectPlain(9);
  EXPECT_DOUBLE_EQ(LineWidth(0), LineWidth(1));

  EditorSetSel(editor_, 0, -1);
  EditorSetCharFormat(editor_, BoldRed());  // as a highlighted or faulty line
  SelectAllAndDelete();
  Type("iiiiiiii");
  Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  Paste("WWWWWWWW");
  EXPECT_EQ(Text(), "iiiiiiii\nWWWWWWWW");
  ExpectPlain(0);
  ExpectPlain(9);
  EXPECT_DOUBLE_EQ(LineWidth(0), LineWidth(1));

  EditorSetText(editor_, "");
  EXPECT_EQ(EditorGetCharFormat(editor_, 0).faceName, "ＭＳ ゴシック");
  EditorSetText(editor_, "iiii\nWWWW");  // set text comes in the default format too
  ExpectPlain(0);
  EXPECT_DOUBLE_EQ(LineWidth(0), LineWidth(1));
}

TEST_F(EditorInputTest, OnlyAFormatSetOnTheEmptyEditorBecomesTheDefault) {
  EditorSetCharFormat(editor_, Plain());
  EditorSetText(editor_, "abc");
  EditorSetSel(editor_, -1, -1);
  EditorSetCharFormat(editor_, BoldRed());  // the caret's insertion format only
  Type("d");
  EXPECT_TRUE(EditorGetCharFormat(editor_, 3).bold);
  SelectAllAndDelete();
  Type("e");
  ExpectPlain(0);

  SelectAllAndDelete();
  EditorSetCharFormat(editor_, BoldRed());  // on the emptied editor: the new default
  Key(Qt::Key_End);
  Type("f");
  EXPECT_TRUE(EditorGetCharFormat(editor_, 0).bold);
  EXPECT_EQ(EditorGetCharFormat(editor_, 0).colour, Rgb(255, 0, 0));
}

}  // namespace
}  // namespace vornik::platform
