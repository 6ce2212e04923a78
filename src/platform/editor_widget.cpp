// The program editor's widget: byte positions over the document, the system's edits
// without undo, the modified flag, the default format, and the user's input through the
// editor's input filter.
#include "platform/internal/editor_widget.h"

#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

#include "platform/cp932.h"
#include "platform/internal/editor_input_filter.h"

namespace vornik::platform::internal {
namespace {

// Bytes that one UTF-16 unit of the document takes in CP932. Only characters that CP932
// holds enter the editor; anything else would be written as one '?', a surrogate pair
// as one '?' too (counted on its first half).
int UnitCost(QChar unit) {
  if (unit.isLowSurrogate()) return 0;
  if (unit.isHighSurrogate()) return 1;
  const int length = Cp932ByteLength(unit.unicode());
  return length == 0 ? 1 : length;
}

int TextCost(const QString& text, qsizetype units) {
  int bytes = 0;
  for (qsizetype i = 0; i < units; ++i) bytes += UnitCost(text[i]);
  return bytes;
}

// CP932 bytes as the editor's text: up to the first NUL, every CR LF, lone CR and LF
// one line break.
QString DecodeForEditor(std::string_view cp932) {
  cp932 = cp932.substr(0, cp932.find('\0'));
  const std::u32string unicode = Cp932ToUnicode(cp932);
  QString text;
  text.reserve(static_cast<qsizetype>(unicode.size()));
  for (size_t i = 0; i < unicode.size(); ++i) {
    char32_t c = unicode[i];
    if (c == U'\r') {
      if (i + 1 < unicode.size() && unicode[i + 1] == U'\n') ++i;
      c = U'\n';
    }
    text += c < 0x10000 ? QChar(char16_t(c)) : QChar(u'?');  // CP932 decodes to the BMP only
  }
  return text;
}

// Keys whose text is control characters only are commands (Return, Backspace, Delete,
// Ctrl+Z and the like) or Tab: the text edit acts on the key itself and inserts no such
// text but the tab, so they pass as they are.
bool IsCommandText(const QString& text) {
  return std::all_of(text.begin(), text.end(),
                     [](QChar unit) { return unit.unicode() < 0x20 || unit.unicode() == 0x7F; });
}

}  // namespace

EditorWidget::EditorWidget(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setTabChangesFocus(false);
  // No tab stop: Tab moves among the dialog's controls and skips the editor; a click enters it.
  setFocusPolicy(Qt::ClickFocus);
  setTabStopDistance(logicalDpiX() / 2.0);  // a tab stop every half inch, as on the edit control
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  connect(document(), &QTextDocument::contentsChange, this,
          [this](int position, int removed, int added) { OnContentsChange(position, removed, added); });
}

void EditorWidget::OnContentsChange(int position, int removed, int added) {
  if (!notAnEdit_ && (removed > 0 || added > 0)) modified_ = true;
  // Blocks before the one holding the change keep their text, so their starts stay valid.
  const int block = std::max(0, document()->findBlock(position).blockNumber());
  validStarts_ = std::min(validStarts_, block + 1);
}

void EditorWidget::ExtendStarts(int block, int bytePosition) {
  const int count = document()->blockCount();
  starts_.resize(static_cast<size_t>(count));
  validStarts_ = std::min(validStarts_, count);
  if (validStarts_ == 0) {
    starts_[0] = 0;
    validStarts_ = 1;
  }
  block = std::min(block, count - 1);
  if (block < validStarts_ || starts_[static_cast<size_t>(validStarts_ - 1)] > bytePosition) return;
  QTextBlock previous = document()->findBlockByNumber(validStarts_ - 1);
  for (auto b = static_cast<size_t>(validStarts_); int(b) <= block && starts_[b - 1] <= bytePosition; ++b) {
    const QString text = previous.text();
    starts_[b] = starts_[b - 1] + TextCost(text, text.size()) + 1;
    validStarts_ = int(b) + 1;
    previous = previous.next();
  }
}

int EditorWidget::ByteLength() {
  const QTextBlock last = document()->lastBlock();
  const QString text = last.text();
  return BlockByteStart(last.blockNumber()) + TextCost(text, text.size());
}

int EditorWidget::BlockByteStart(int block) {
  EnsureStarts(block);
  return starts_[static_cast<size_t>(block)];
}

int EditorWidget::DocumentPosition(int bytePosition) {
  if (bytePosition <= 0) return 0;
  // Extend the cached starts only as far as needed: until a block starts behind the
  // position, or to the last block.
  ExtendStarts(document()->blockCount() - 1, bytePosition);
  const auto begin = starts_.begin();
  const int blockNumber = static_cast<int>(std::upper_bound(begin, begin + validStarts_, bytePosition) - begin) - 1;
  const QTextBlock block = document()->findBlockByNumber(blockNumber);
  const QString text = block.text();
  const int offset = bytePosition - starts_[static_cast<size_t>(blockNumber)];
  int bytes = 0;
  qsizetype unit = 0;
  for (; unit < text.size(); ++unit) {
    if (bytes == offset && !text[unit].isLowSurrogate()) break;
    const int cost = UnitCost(text[unit]);
    if (bytes + cost > offset) break;  // inside a double-byte character: its start
    bytes += cost;
  }
  return block.position() + static_cast<int>(unit);
}

int EditorWidget::BytePosition(int documentPosition) {
  const int last = document()->characterCount() - 1;
  documentPosition = std::clamp(documentPosition, 0, last);
  const QTextBlock block = document()->findBlock(documentPosition);
  const QString text = block.text();
  return BlockByteStart(block.blockNumber()) + TextCost(text, documentPosition - block.position());
}

std::string EditorWidget::BlockBytes(int block) const {
  const QString text = document()->findBlockByNumber(block).text();
  std::u32string unicode;
  unicode.reserve(static_cast<size_t>(text.size()));
  for (const QChar unit : text) {
    if (unit.isLowSurrogate()) continue;
    unicode += unit.isHighSurrogate() ? U'\uFFFD' : char32_t(unit.unicode());  // '?' as counted
  }
  return UnicodeToCp932(unicode);
}

template <typename Edit>
void EditorWidget::WithoutUndo(Edit edit) {
  // Switching undo off empties the undo stack: the user's earlier steps would no longer
  // fit the text after a change that is not recorded.
  document()->setUndoRedoEnabled(false);
  edit();
  document()->setUndoRedoEnabled(true);
}

void EditorWidget::ReplaceSelection(std::string_view cp932) {
  QTextCursor cursor = textCursor();
  // The inserted text takes the format of the replaced text's first character, or with
  // nothing selected the insertion format.
  const QTextCharFormat format = cursor.hasSelection() ? CharFormatAt(cursor.selectionStart()) : cursor.charFormat();
  const QString text = DecodeForEditor(cp932);
  WithoutUndo([&] { cursor.insertText(text, format); });
  cursor.setCharFormat(format);  // typing goes on in the inserted text's format
  setTextCursor(cursor);
  modified_ = true;
}

void EditorWidget::ReplaceAll(std::string_view cp932) {
  // Like setting a window's text: the new text comes in the editor's default format, and
  // so does text typed into it until a format is set.
  const QTextCharFormat standard;
  const QString text = DecodeForEditor(cp932);
  QTextCursor cursor(document());
  WithoutUndo([&] {
    cursor.select(QTextCursor::Document);
    cursor.insertText(text, standard);
    cursor.setPosition(0);
    cursor.setBlockCharFormat(standard);
  });
  setTextCursor(cursor);
  modified_ = true;
}

bool EditorWidget::ApplyCharFormat(const QTextCharFormat& format) {
  if (refuseFormats_) return false;
  QTextCursor cursor = textCursor();
  if (cursor.hasSelection()) {
    notAnEdit_ = true;
    WithoutUndo([&] { cursor.setCharFormat(format); });
    notAnEdit_ = false;
  } else {
    cursor.setCharFormat(format);  // the cursor's insertion format
    if (document()->isEmpty()) SetDefaultFormat(format);
  }
  setTextCursor(cursor);
  return true;
}

void EditorWidget::SetDefaultFormat(const QTextCharFormat& format) {
  defaultFormat_ = format;
  // The plain text edit lays out text without a format of its own in the widget's font and
  // text colour, and an emptied editor types on in them.
  setFont(format.font().resolve(font()));
  if (format.hasProperty(QTextFormat::ForegroundBrush)) {
    QPalette colours = palette();
    colours.setColor(QPalette::Text, format.foreground().color());
    setPalette(colours);
  }
}

QTextCharFormat EditorWidget::CharFormatAt(int documentPosition) const {
  QTextCharFormat format = defaultFormat_;
  format.merge(StoredFormatAt(documentPosition));
  return format;
}

QTextCharFormat EditorWidget::StoredFormatAt(int documentPosition) const {
  const int end = document()->characterCount() - 1;
  if (documentPosition >= end) return textCursor().charFormat();
  const QTextBlock block = document()->findBlock(std::max(0, documentPosition));
  const int offset = documentPosition - block.position();
  for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
    const QTextFragment piece = fragment.fragment();
    if (offset < piece.position() - block.position() + piece.length()) return piece.charFormat();
  }
  // The line break behind the block: it carries the format that the next block starts in.
  return block.next().charFormat();
}

void EditorWidget::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::InsertLineSeparator)) {
    // Shift+Return breaks the line as Return does: a line break within a line is nothing
    // that a program file can hold.
    QKeyEvent lineBreak(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QPlainTextEdit::keyPressEvent(&lineBreak);
    event->setAccepted(lineBreak.isAccepted());
    return;
  }
  if (IsCommandText(event->text())) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  const EditorInput input = FilterEditorInput(event->text());
  if (input.leftOut) QApplication::beep();
  if (input.text.isEmpty()) {
    event->accept();
    return;
  }
  if (input.text == event->text()) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  QKeyEvent entered(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                    event->nativeVirtualKey(), event->nativeModifiers(), input.text, event->isAutoRepeat(),
                    event->count(), event->device());
  QPlainTextEdit::keyPressEvent(&entered);
  event->setAccepted(entered.isAccepted());
}

void EditorWidget::inputMethodEvent(QInputMethodEvent* event) {
  const EditorInput input = FilterEditorInput(event->commitString());
  if (input.leftOut) QApplication::beep();
  QInputMethodEvent entered(event->preeditString(), event->attributes());
  entered.setCommitString(input.text, event->replacementStart(), event->replacementLength());
  const bool edits = !input.text.isEmpty() || event->replacementLength() > 0;
  // The text being composed is shown through the document's formats, which is no edit;
  // only a commit changes the text.
  notAnEdit_ = true;
  QPlainTextEdit::inputMethodEvent(&entered);
  notAnEdit_ = false;
  if (edits) modified_ = true;
  event->accept();
}

bool EditorWidget::canInsertFromMimeData(const QMimeData* source) const {
  return source != nullptr && source->hasText();
}

void EditorWidget::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr || !source->hasText()) return;
  const EditorInput input = FilterEditorInput(source->text());
  if (input.leftOut) QApplication::beep();
  if (input.text.isEmpty()) return;
  // Plain text only, in the insertion format; the user's paste stays undoable.
  QTextCursor cursor = textCursor();
  cursor.insertText(input.text);
  setTextCursor(cursor);
  ensureCursorVisible();
}

}  // namespace vornik::platform::internal
