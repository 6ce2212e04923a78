// The program editor: byte positions over double-byte characters, lines, selection and
// replacement, character formats, the modified flag, and input that CP932 cannot hold.
#include "platform/editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "platform/editor_fixture.h"

namespace vornik::platform {
namespace {

constexpr Colour kRed = Rgb(255, 0, 0);

using testing::BoldRed;
using testing::Plain;

// Helpers that take UTF-8, convert it to CP932 and go through the editor's byte-based API, so
// every position the tests check is a CP932 byte offset.
class EditorTest : public testing::EditorFixture {
 public:
  // Clears the modified flag after setting the text, so each case starts unmodified and only its
  // own action can set the flag.
  void SetText(const char* utf8) {
    EditorSetText(editor_, Utf8ToCp932(utf8));
    EditorSetModify(editor_, false);
  }
  std::string Text() { return Cp932ToUtf8(EditorGetText(editor_)); }
  std::pair<int, int> Selection() {
    std::pair<int, int> selection;
    EditorGetSel(editor_, selection.first, selection.second);
    return selection;
  }
  // The selection is clamped and moved onto character starts as EditorSetSel does, so the bytes
  // replaced may differ from start..end.
  void Replace(int start, int end, const char* utf8) {
    EditorSetSel(editor_, start, end);
    EditorReplaceSel(editor_, Utf8ToCp932(utf8));
  }
  // Qt::Key_unknown with text stands for a key that only types its text; the key event goes
  // straight to the widget.
  void Type(const QString& text, Qt::Key key = Qt::Key_unknown, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget_, &press);
  }
  // QClipboard::setMimeData takes ownership of the data, so callers pass a new QMimeData and never
  // delete it.
  void Paste(QMimeData* mime) {
    QApplication::clipboard()->setMimeData(mime);
    widget_->paste();
  }
  // A commit string with no preedit, as an input method sends once a conversion is accepted.
  void CommitInput(const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget_, &event);
  }
};

TEST_F(EditorTest, EmptyEditorHasOneEmptyLine) {
  EXPECT_EQ(EditorLineCount(editor_), 1);
  EXPECT_EQ(EditorLineIndex(editor_, 0), 0);
  EXPECT_EQ(EditorLineIndex(editor_, 1), -1);
  EXPECT_EQ(EditorGetLine(editor_, 0, 1024), "");
  EXPECT_EQ(EditorTextLength(editor_), 0);
  EXPECT_FALSE(EditorGetModify(editor_));
}

// Starts traced: "あいう\n" is 3×2+1 = 7 bytes, "seta 1\n" adds 7 for 14, the empty line adds 1 for
// 15, and "ｱ" (1 byte) plus "漢" (2 bytes) makes 18 in all.
TEST_F(EditorTest, PositionsCountCp932Bytes) {
  SetText("あいう\nseta 1\n\nｱ漢");
  EXPECT_EQ(EditorLineCount(editor_), 4);
  const int starts[] = {0, 7, 14, 15};
  for (int line = 0; line < 4; ++line) EXPECT_EQ(EditorLineIndex(editor_, line), starts[line]) << line;
  EXPECT_EQ(EditorLineIndex(editor_, 4), -1);
  EXPECT_EQ(EditorLineIndex(editor_, -1), -1);
  EXPECT_EQ(EditorTextLength(editor_), 18);
  EXPECT_EQ(EditorGetText(editor_), Utf8ToCp932("あいう\nseta 1\n\nｱ漢"));
}

TEST_F(EditorTest, GetLineEndsWithLineFeedExceptTheLastAndIsCutByRoom) {
  SetText("あいう\nseta 1\n\nｱ漢");
  struct Case {
    int line;
    size_t room;
    std::string bytes;
  };
  const Case cases[] = {
      {0, 1024, Utf8ToCp932("あいう\n")}, {1, 1024, "seta 1\n"}, {2, 1024, "\n"},
      {3, 1024, Utf8ToCp932("ｱ漢")},      {1, 3, "set"},         {1, 6, "seta 1"},
      {0, 0, ""},                          {4, 1024, ""},         {-1, 1024, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EditorGetLine(editor_, c.line, c.room), c.bytes) << c.line << " room " << c.room;
  }
}

TEST_F(EditorTest, SetSelClampsAndMovesIntoCharacterStarts) {
  SetText("あいう\nseta 1\n\nｱ漢");  // 18 bytes
  struct Case {
    int start, end;
    int selStart, selEnd;
  };
  // Byte 1 lies inside "あ" (bytes 0–1) and moves back to 0; 3 and 5 fall back to 2 and 4; 17
  // inside "漢" goes to 16. A start of -1 puts both ends at the text's end, an end of -1 means the
  // end, and -5 clamps to 0.
  const Case cases[] = {
      {0, 7, 0, 7},     {1, 4, 0, 4},      {3, 5, 2, 4},     {7, 0, 0, 7},   {-1, 5, 18, 18},
      {5, -1, 4, 18},   {14, 100, 14, 18}, {17, 17, 16, 16}, {16, 18, 16, 18}, {-5, 2, 0, 2},
  };
  for (const Case& c : cases) {
    EditorSetSel(editor_, c.start, c.end);
    EXPECT_EQ(Selection(), std::make_pair(c.selStart, c.selEnd)) << c.start << ".." << c.end;
  }
  // Byte 7 is document position 4, since "あいう\n" is four characters; the anchor keeps the other
  // end.
  EditorSetSel(editor_, 7, 0);  // the caret stands at the end given
  EXPECT_EQ(widget_->textCursor().position(), 0);
  EXPECT_EQ(widget_->textCursor().anchor(), 4);
}

TEST_F(EditorTest, ReplaceSelReplacesTheByteRangeAndLeavesTheCaretBehind) {
  struct Case {
    const char* text;
    int start, end;
    std::string insert;
    const char* result;
    int caret;
  };
  // Each case first empties the range, then inserts at its start. The caret lands behind the
  // inserted bytes: "漢字" at 2 gives 6, "x\r\ny\rz\n" becomes six bytes at 1 for 7, and a lone lead
  // byte is kept as U+F782, one byte, for 3.
  const Case cases[] = {
      {"あいう\nseta 1", 2, 4, Utf8ToCp932("漢字"), "あ漢字う\nseta 1", 6},
      {"あいう\nseta 1", 4, 9, "X", "あいXta 1", 5},                // across a line end
      {"あいう\nseta 1", 0, 7, Utf8ToCp932("あいう\n"), "あいう\nseta 1", 7},
      {"ab", 1, 1, "x\r\ny\rz\n", "ax\ny\nz\nb", 7},                // CR LF, CR, LF: one break each
      {"ab", 1, 1, std::string("x\0y", 3), "axb", 2},               // a NUL ends the text
      {"ab", 2, -1, "\x82", "ab\uF782", 3},                         // a kept lead byte
  };
  for (const Case& c : cases) {
    SetText(c.text);
    Replace(c.start, c.end, "");
    EditorSetSel(editor_, c.start, c.start);
    EditorReplaceSel(editor_, c.insert);
    EXPECT_EQ(Text(), c.result) << c.text << " at " << c.start;
    EXPECT_EQ(Selection(), std::make_pair(c.caret, c.caret)) << c.text << " at " << c.start;
  }
  SetText("ab");
  Replace(1, 1, "x\r\ny");
  EXPECT_EQ(EditorLineCount(editor_), 2);
  EXPECT_EQ(EditorGetLine(editor_, 0, 1024), "ax\n");
}

// Typing pushes an undo step, while EditorReplaceSel and EditorSetText leave no undo history;
// typing after them is undoable again, so one undo removes only "c".
TEST_F(EditorTest, SystemReplacementsCannotBeUndoneButTypingCan) {
  Type("a");
  EXPECT_TRUE(widget_->document()->isUndoAvailable());
  Replace(1, 1, "b");
  EXPECT_FALSE(widget_->document()->isUndoAvailable());
  Type("c");
  widget_->undo();
  EXPECT_EQ(Text(), "ab");
  EditorSetText(editor_, "xyz");
  EXPECT_FALSE(widget_->document()->isUndoAvailable());
  EXPECT_EQ(Selection(), std::make_pair(0, 0));
}

TEST_F(EditorTest, FormatOnASelectionAndReinsertion) {
  SetText("seta 1\nあ x\nend");
  // "あ x\n" is 2+1+1+1 = 5 bytes, 7 up to 12.
  EditorSetSel(editor_, 7, 12);  // "あ x\n"
  ASSERT_TRUE(EditorSetCharFormat(editor_, BoldRed()));
  EditorReplaceSel(editor_, Utf8ToCp932("あ x\n"));
  EXPECT_EQ(Text(), "seta 1\nあ x\nend");
  struct Case {
    int position;
    bool boldRed;
  };
  // Position 8 is the second byte of "あ" and reports the character's format; 12 is the first byte
  // of "end", outside the range.
  const Case cases[] = {{0, false}, {6, false}, {7, true}, {8, true}, {9, true}, {11, true}, {12, false}};
  for (const Case& c : cases) {
    const CharFormat format = EditorGetCharFormat(editor_, c.position);
    EXPECT_EQ(format.bold, c.boldRed) << c.position;
    EXPECT_EQ(format.colour, c.boldRed ? kRed : Colour(0)) << c.position;
  }
  // The reported format gives 200 twips, i.e. 10 points, and charset 128, while the document
  // itself holds the IPAGothic family, as the cursor check below shows.
  const CharFormat format = EditorGetCharFormat(editor_, 9);
  EXPECT_EQ(format.faceName, "ＭＳ ゴシック");
  EXPECT_EQ(format.heightTwips, 200);
  EXPECT_FALSE(format.italic || format.underline || format.strikeOut);
  EXPECT_EQ(format.charSet, 128);
  QTextCursor cursor(widget_->document());
  cursor.setPosition(8);  // behind "あ", in the document's own units
  EXPECT_EQ(cursor.charFormat().fontFamilies().toStringList(), QStringList{"IPAGothic"});
  EXPECT_DOUBLE_EQ(cursor.charFormat().fontPointSize(), 10.0);
}

TEST_F(EditorTest, TextTypedAfterAReinsertionTakesTheInsertionFormat) {
  struct Case {
    bool plainAfterwards;
    bool typedBold;
  };
  // Left as is, the bold red format of the reinsertion also applies to the next typed character;
  // setting Plain at the caret first replaces it. The "t" behind stays plain in both cases.
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    SetText("one\ntwo");
    EditorSetSel(editor_, 0, 4);
    EditorSetCharFormat(editor_, BoldRed());
    EditorReplaceSel(editor_, "one\n");
    if (c.plainAfterwards) EditorSetCharFormat(editor_, Plain());
    Type("X");
    EXPECT_EQ(Text(), "one\nXtwo");
    EXPECT_EQ(EditorGetCharFormat(editor_, 4).bold, c.typedBold) << c.plainAfterwards;
    EXPECT_EQ(EditorGetCharFormat(editor_, 5).bold, false);
  }
}

// A format set on the emptied editor holds for the insertions that follow, not just the first:
// byte 8 lies in "second".
TEST_F(EditorTest, InsertionFormatOfAnEmptyEditorAppliesToTheNextInsertion) {
  SetText("old");
  EditorSetText(editor_, "");
  EditorSetCharFormat(editor_, BoldRed());
  EXPECT_TRUE(EditorGetCharFormat(editor_, 0).bold);
  EditorReplaceSel(editor_, "first\n");
  EditorReplaceSel(editor_, "second");
  EXPECT_TRUE(EditorGetCharFormat(editor_, 0).bold);
  EXPECT_TRUE(EditorGetCharFormat(editor_, 8).bold);
}

TEST_F(EditorTest, ModifiedByEveryTextChangeButNotByFormats) {
  struct Case {
    const char* action;
    void (*act)(EditorTest&);
    bool modified;
  };
  // Each action starts from "abc\ndef" with the caret at 2 and the flag cleared; an empty replace
  // of an empty range still counts as a change, formats and selections never do.
  const Case cases[] = {
      {"replace", [](EditorTest& t) { t.Replace(1, 2, "x"); }, true},
      {"empty replace", [](EditorTest& t) { t.Replace(1, 1, ""); }, true},
      {"set text", [](EditorTest& t) { EditorSetText(t.editor_, "abc"); }, true},
      {"typing", [](EditorTest& t) { t.Type("x"); }, true},
      {"backspace", [](EditorTest& t) { t.Type("", Qt::Key_Backspace); }, true},
      {"return", [](EditorTest& t) { t.Type("\r", Qt::Key_Return); }, true},
      {"paste", [](EditorTest& t) { auto* mime = new QMimeData; mime->setText("p"); t.Paste(mime); }, true},
      {"format on selection", [](EditorTest& t) { EditorSetSel(t.editor_, 0, 2); EditorSetCharFormat(t.editor_, BoldRed()); }, false},
      {"format at the caret", [](EditorTest& t) { EditorSetCharFormat(t.editor_, BoldRed()); }, false},
      {"selection", [](EditorTest& t) { EditorSetSel(t.editor_, 1, 3); }, false},
  };
  for (const Case& c : cases) {
    SetText("abc\ndef");
    EditorSetSel(editor_, 2, 2);
    c.act(*this);
    EXPECT_EQ(EditorGetModify(editor_), c.modified) << c.action;
  }
  // Setting the flag by hand sets it, with no text change.
  EditorSetModify(editor_, true);
  EXPECT_TRUE(EditorGetModify(editor_));
}

TEST_F(EditorTest, KeysInsertTabsAndLineBreaks) {
  SetText("ab");
  EditorSetSel(editor_, 1, 1);
  Type("\t", Qt::Key_Tab);
  Type("\r", Qt::Key_Return);
  Type("漢");
  EXPECT_EQ(Text(), "a\t\n漢b");
  // The caret stands at a, tab, line break and the two bytes of "漢": 1+1+1+2 = 5.
  EXPECT_EQ(Selection(), std::make_pair(5, 5));
}

TEST_F(EditorTest, CharactersOutsideCp932StayOutAndTheRestGoesIn) {
  SetText("ab");
  EditorSetSel(editor_, 1, 1);
  // Both are left out whole, so nothing changes and the modified flag stays clear.
  for (const char* text : {"😀", "€"}) Type(QString::fromUtf8(text));
  EXPECT_FALSE(EditorGetModify(editor_));
  // "〜" enters as its CP932 counterpart "～", and only the "x" of "x€" goes in.
  for (const char* text : {"〜", "x€"}) Type(QString::fromUtf8(text));
  for (const char* text : {"a😀b", "€"}) {
    auto* mime = new QMimeData;
    mime->setText(QString::fromUtf8(text));
    Paste(mime);
  }
  CommitInput(QString::fromUtf8("漢€"));
  // Of the pastes, "a😀b" leaves "ab" and "€" leaves nothing; the commit leaves "漢".
  EXPECT_EQ(Text(), "a～xab漢b");

  CommitInput(QString::fromUtf8("漢字"));
  auto* mime = new QMimeData;
  mime->setText(QString::fromUtf8("～ｱ"));
  Paste(mime);
  EXPECT_EQ(Text(), "a～xab漢漢字～ｱb");
}

TEST_F(EditorTest, PasteTakesPlainTextOnly) {
  SetText("ab");
  EditorSetSel(editor_, 1, 1);
  auto* mime = new QMimeData;
  // The HTML's bold and colour are dropped: only the text part of the data goes in, in the
  // surrounding format.
  mime->setHtml("<b style=\"color:red\">bold</b>");
  mime->setText("bold");
  Paste(mime);
  EXPECT_EQ(Text(), "aboldb");
  EXPECT_FALSE(EditorGetCharFormat(editor_, 2).bold);

  auto* lines = new QMimeData;
  lines->setText("\r\nx\ry\n");  // CR LF, a lone CR and LF: one line break each
  Paste(lines);
  EXPECT_EQ(Text(), "abold\nx\ny\nb");

  // With no text part on the clipboard, nothing can be pasted and paste leaves the text as it was.
  auto* htmlOnly = new QMimeData;
  htmlOnly->setHtml("<b>html</b>");
  QApplication::clipboard()->setMimeData(htmlOnly);
  EXPECT_FALSE(widget_->canPaste());
  widget_->paste();
  EXPECT_EQ(Text(), "abold\nx\ny\nb");
}

// While refusal is on, setting a format reports false and leaves the text's format unchanged;
// turning it off lets the same call apply.
TEST_F(EditorTest, RefusalSwitchRefusesEveryFormat) {
  SetText("abc");
  EditorSetSel(editor_, 0, 3);
  EditorRefuseCharFormats(editor_, true);
  EXPECT_FALSE(EditorSetCharFormat(editor_, BoldRed()));
  EXPECT_FALSE(EditorGetCharFormat(editor_, 1).bold);
  EditorRefuseCharFormats(editor_, false);
  EXPECT_TRUE(EditorSetCharFormat(editor_, BoldRed()));
  EXPECT_TRUE(EditorGetCharFormat(editor_, 1).bold);
}

TEST_F(EditorTest, PositionsFollowEditsThroughALongText) {
  // Every line re-inserted in turn, as a translation restyles them, with line ends
  // removed and added on the way: the positions must always match the text.
  std::string text;
  // Every third line holds double-byte characters, so byte and character positions drift apart;
  // the trailing LF leaves an empty last line, 2001 lines in all.
  for (int line = 0; line < 2000; ++line) text += (line % 3 == 0 ? "; あ漢字 " : "seta ") + std::to_string(line) + "\n";
  EditorSetText(editor_, Utf8ToCp932(text));
  // Recomputes each line start from the LFs in the bytes and compares it with the editor's; the
  // ASSERT returns only from this lambda on the first mismatch.
  auto expectPositionsMatch = [&] {
    const std::string bytes = EditorGetText(editor_);
    int line = 0;
    for (size_t start = 0;; ++line) {
      ASSERT_EQ(EditorLineIndex(editor_, line), int(start)) << line;
      const size_t end = bytes.find('\n', start);
      if (end == std::string::npos) break;
      start = end + 1;
    }
    EXPECT_EQ(EditorLineCount(editor_), line + 1);
    EXPECT_EQ(EditorTextLength(editor_), int(bytes.size()));
  };
  const int count = EditorLineCount(editor_);
  for (int line = 0; line < count; ++line) {
    const int start = EditorLineIndex(editor_, line);
    // With room 1024 each line comes back with its LF, so each replacement removes a line end and
    // puts it back.
    const std::string bytes = EditorGetLine(editor_, line, 1024);
    EditorSetSel(editor_, start, start + int(bytes.size()));
    EditorSetCharFormat(editor_, line % 2 ? BoldRed() : Plain());
    EditorReplaceSel(editor_, bytes);
  }
  EXPECT_EQ(Cp932ToUtf8(EditorGetText(editor_)), text);
  expectPositionsMatch();

  Replace(EditorLineIndex(editor_, 10) - 1, EditorLineIndex(editor_, 10), "");    // join two lines
  // Adds two line breaks inside a line, with a double-byte character between them.
  Replace(EditorLineIndex(editor_, 500) + 2, EditorLineIndex(editor_, 500) + 2, "\n漢\n");
  Replace(EditorLineIndex(editor_, 3), EditorLineIndex(editor_, 7), "");          // remove four lines
  expectPositionsMatch();
}

}  // namespace
}  // namespace vornik::platform
