// What the user types, commits through an input method or pastes into the program editor:
// every character of it passes one filter, so counterparts go in, what a file cannot hold
// stays out with a beep and the rest goes in; keys that are commands still act, and typed
// text goes in as the plain text edit types it; text without a format of its own shows in
// the editor's default format, the format that was set on the empty editor, also after all
// text has been removed.
#include "platform/editor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/cp932.h"
#include "platform/editor_fixture.h"
#include "platform/internal/editor_input_filter.h"
#include "platform/internal/editor_widget.h"
#include "platform/text_file.h"

namespace vornik::platform {
namespace {

using testing::BoldRed;
using testing::Plain;

// Sends a key press; whether a widget took it (an ignored key goes on to the dialog).
bool Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text, bool autoRepeat = false) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text, autoRepeat);
  QApplication::sendEvent(target, &press);
  return press.isAccepted();
}

class EditorInputTest : public testing::EditorFixture {
 public:
  void SetUp() override {
    EditorFixture::SetUp();
    beepsBefore_ = internal::LeftOutBeepCount();
  }
  // Beeps for input left out since the test began.
  int Beeps() const { return internal::LeftOutBeepCount() - beepsBefore_; }
  std::string Text() { return Cp932ToUtf8(EditorGetText(editor_)); }
  bool Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString()) {
    return Press(widget_, key, modifiers, text);
  }
  void Type(const char* utf8) { Key(Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(utf8)); }
  void Paste(const QString& text) {
    QApplication::clipboard()->setText(text);
    widget_->paste();
  }
  void Paste(const char* utf8) { Paste(QString::fromUtf8(utf8)); }
  void Commit(const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget_, &event);
  }
  void Commit(const char* utf8) { Commit(QString::fromUtf8(utf8)); }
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

 private:
  int beepsBefore_ = 0;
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

// DEL and the characters that stand for bytes kept from a loaded file never come in from
// outside: U+F781 '@' would be saved as 0x81 0x40, which reads as the ideographic space.
TEST_F(EditorInputTest, NoStrayByteComesInPastedTypedOrCommitted) {
  struct Case {
    const char* text;
    std::string entered;
  };
  const Case cases[] = {{"a\x7F" "b", "ab"}, {"\uF781@", "@"}, {"\uF7FFx\uF700", "x"}};
  const std::function<void(const char*)> ways[] = {[this](const char* t) { Paste(t); },
                                                   [this](const char* t) { Type(t); },
                                                   [this](const char* t) { Commit(t); }};
  for (const Case& c : cases) {
    for (const auto& enter : ways) {
      SCOPED_TRACE(c.text);
      EditorSetText(editor_, "");
      const int beeps = Beeps();
      enter(c.text);
      EXPECT_EQ(EditorGetText(editor_), c.entered);
      EXPECT_EQ(Beeps() - beeps, 1);
    }
  }
}

TEST_F(EditorInputTest, TypedAndCommittedTextGoesThroughTheSameFilter) {
  Type("〜");
  Type("x\u20AC");
  Commit("\u00A5\u20ACあ\u2212");
  Type("\u00A2");
  EXPECT_EQ(EditorGetText(editor_), "\x81\x60x\\\x82\xA0\x81\x7C\x81\x91");
}

TEST_F(EditorInputTest, EveryCharacterOfTypedKeyTextPassesTheFilter) {
  struct Case {
    const char* what;
    int key;
    QString text;
    std::string entered;  // UTF-8
    int beeps;
  };
  const Case cases[] = {
      {"a tab and a Ctrl-Z", Qt::Key_unknown, QStringLiteral("\t\x1A"), "\t", 1},
      {"the Tab key's text with a control behind", Qt::Key_Tab, QStringLiteral("\t\x1A"), "\t", 1},
      {"controls around and between characters", Qt::Key_unknown,
       QStringLiteral("\x02") + QChar(0) + QStringLiteral("a\x1B" "b\x7F"), "ab", 1},
      {"the control that X gives the key of U+001A", 0x1A, QStringLiteral("\x1A"), "", 1},
      {"the Linefeed key", 0x0A, QStringLiteral("\n"), "\n", 0},
      {"a CR of a character key", Qt::Key_unknown, QStringLiteral("\r"), "\n", 0},
      {"CR LF is one line break", Qt::Key_unknown, QStringLiteral("\r\nz"), "\nz", 0},
      {"a line separator", 0x2028, QStringLiteral("\u2028"), "\n", 0},
      {"a paragraph separator between characters", Qt::Key_unknown, QStringLiteral("x\u2029y"), "x\ny", 0},
      {"DEL before a character", Qt::Key_unknown, QStringLiteral("\x7F" "a"), "a", 1},
      {"a no-break space", 0xA0, QStringLiteral("\u00A0"), " ", 0},
      {"em dashes", 0x2014, QStringLiteral("\u2014\u2014"), "\u2015\u2015", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorSetText(editor_, "");
    const int beeps = Beeps();
    EXPECT_TRUE(Key(c.key, Qt::NoModifier, c.text));
    EXPECT_EQ(Text(), c.entered);
    EXPECT_EQ(EditorLineCount(editor_), c.entered.find('\n') == std::string::npos ? 1 : 2);
    EXPECT_EQ(Beeps() - beeps, c.beeps);
  }
}

TEST_F(EditorInputTest, WhatIsTypedComesBackWholeFromItsFile) {
  Key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t\x1A"));
  Type("seta 1");
  Type("\u2028");
  Type("# \u2014\u00A6\u203E\u301C");
  Type("\u2029");
  Type("mtr\u00A03\u20023");
  const std::string typed = EditorGetText(editor_);
  EXPECT_EQ(typed, "\tseta 1\n# \x81\x5C\xFA\x55\x81\x50\x81\x60\nmtr 3 3");

  // Saved as a program file is saved, and loaded back as a load reads it.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("vornik_editor_input_" + std::to_string(getpid()) + ".txt")).string();
  TextFileWriter writer;
  ASSERT_TRUE(writer.Open(path));
  writer.Write(typed + "\n");
  ASSERT_TRUE(writer.Close());
  std::ifstream saved(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}),
            "\tseta 1\r\n# \x81\x5C\xFA\x55\x81\x50\x81\x60\r\nmtr 3 3\r\n");
  TextFileReader reader;
  ASSERT_TRUE(reader.Open(path));
  std::string loaded;
  for (std::string piece; !(piece = reader.ReadPiece(1023)).empty();) loaded += piece;
  reader.Close();
  std::filesystem::remove(path);
  EXPECT_EQ(loaded, typed + "\n");
  EditorSetText(editor_, loaded);
  EXPECT_EQ(EditorGetText(editor_), typed + "\n");
}

TEST_F(EditorInputTest, AProgramCopiedFromAWebPageKeepsItsSpaces) {
  Paste("start:\n\u00A0 mtr\u00A03\u00A03\n\u2003wait\u202F5");
  EXPECT_EQ(Text(), "start:\n  mtr 3 3\n wait 5");
  EditorSetText(editor_, "");
  Type("mtr\u00A0");
  Commit("3\u20053");
  EXPECT_EQ(Text(), "mtr 3 3");
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(EditorInputTest, KeysThatAreCommandsActAndNeitherTypeNorBeep) {
  Type("abc");
  Key(Qt::Key_Left);
  Key(Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7F"));
  Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  Key(Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"));
  EXPECT_EQ(Text(), "ab\n\n");
  Key(Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));  // select all
  Key(Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));  // copy
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ab\n\n"));
  Key(Qt::Key_X, Qt::ControlModifier, QStringLiteral("\x18"));  // cut
  EXPECT_EQ(Text(), "");
  Key(Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));  // paste
  Key(Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
  EXPECT_EQ(Text(), "ab\n\nab\n\n");
  Key(Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1A"));  // undo
  EXPECT_EQ(Text(), "ab\n\n");
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("\x1A"));  // redo
  EXPECT_EQ(Text(), "ab\n\nab\n\n");
  Key(Qt::Key_B, Qt::ControlModifier, QStringLiteral("\x02"));  // no command, and no text
  Key(Qt::Key_1, Qt::ControlModifier, QStringLiteral("1"));
  EXPECT_EQ(Text(), "ab\n\nab\n\n");
  EXPECT_FALSE(Key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1B")));  // goes on to the dialog
  EXPECT_EQ(Beeps(), 0);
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

// Typed text that the filter changes goes in as the plain text edit types the text that the
// filter makes of it: the same text and caret after every key, in insert and in overwrite
// mode, autorepeated keys alike, and the same steps of undo.
TEST_F(EditorInputTest, ChangedTypedTextGoesInAsThePlainTextEditTypesIt) {
  struct Keystroke {
    int key;
    QString typed;      // into the editor
    int plainKey;
    QString plainText;  // into the plain text edit
    bool autoRepeat;
  };
  const Keystroke keystrokes[] = {
      {Qt::Key_M, QStringLiteral("m"), Qt::Key_M, QStringLiteral("m"), false},
      {0xA0, QStringLiteral("\u00A0"), Qt::Key_Space, QStringLiteral(" "), false},
      {0x2002, QStringLiteral("\u2002"), Qt::Key_Space, QStringLiteral(" "), true},
      {0x2002, QStringLiteral("\u2002"), Qt::Key_Space, QStringLiteral(" "), true},
      {Qt::Key_3, QStringLiteral("3"), Qt::Key_3, QStringLiteral("3"), false},
      {0x2028, QStringLiteral("\u2028"), Qt::Key_Return, QStringLiteral("\r"), false},
      {Qt::Key_unknown, QStringLiteral("\u2014\u2014"), Qt::Key_unknown, QStringLiteral("\u2015\u2015"), false},
      {Qt::Key_Tab, QStringLiteral("\t\x1A"), Qt::Key_Tab, QStringLiteral("\t"), false},
      {Qt::Key_unknown, QStringLiteral("e\x01nd"), Qt::Key_unknown, QStringLiteral("end"), false},
  };
  QPlainTextEdit plain;
  const auto expectAlike = [&] {
    EXPECT_EQ(widget_->document()->toRawText().toStdString(), plain.document()->toRawText().toStdString());
    EXPECT_EQ(widget_->textCursor().position(), plain.textCursor().position());
  };
  for (const bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite ? "overwrite mode" : "insert mode");
    EditorSetText(editor_, "0123456789\n0123456789");
    plain.setPlainText(QStringLiteral("0123456789\n0123456789"));
    plain.moveCursor(QTextCursor::Start);
    widget_->setOverwriteMode(overwrite);
    plain.setOverwriteMode(overwrite);
    for (const Keystroke& k : keystrokes) {
      SCOPED_TRACE(k.typed.toStdString());
      Press(widget_, k.key, Qt::NoModifier, k.typed, k.autoRepeat);
      Press(&plain, k.plainKey, Qt::NoModifier, k.plainText, k.autoRepeat);
      expectAlike();
    }
    for (int step = 0; plain.document()->isUndoAvailable(); ++step) {
      SCOPED_TRACE(step);
      widget_->undo();
      plain.undo();
      expectAlike();
    }
    EXPECT_FALSE(widget_->document()->isUndoAvailable());
  }
}

// Every character of the basic plane goes in alike typed (a key for each), committed by an
// input method or pasted, as the filter lets it in.
TEST_F(EditorInputTest, EveryCharacterGoesInAlikeTypedCommittedOrPasted) {
  constexpr char32_t kBlock = 0x100;
  for (char32_t first = 0; first < 0x10000; first += kBlock) {
    QString text;
    for (char32_t c = first; c < first + kBlock; ++c) {
      if (!QChar::isSurrogate(c)) text += QChar(char16_t(c));
    }
    if (text.isEmpty()) continue;
    SCOPED_TRACE(::testing::Message() << std::hex << "from U+" << unsigned(first));
    std::u32string entered = internal::FilterEditorInput(text).text.toStdU32String();
    std::replace(entered.begin(), entered.end(), U'\r', U'\n');  // no CR comes right before an LF here
    const std::string expected = UnicodeToCp932(entered);

    EditorSetText(editor_, "");
    for (const QChar c : text) Key(Qt::Key_unknown, Qt::NoModifier, QString(c));
    EXPECT_EQ(EditorGetText(editor_), expected);
    EditorSetText(editor_, "");
    Commit(text);
    EXPECT_EQ(EditorGetText(editor_), expected);
    EditorSetText(editor_, "");
    Paste(text);
    EXPECT_EQ(EditorGetText(editor_), expected);
  }
}

}  // namespace
}  // namespace vornik::platform
