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
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

#include "platform/cp932.h"
#include "platform/internal/editor_input_filter.h"

namespace vornik::platform::internal {
namespace {

// Line breaks of an insertion in a bulk edit from which the vertical scroll bar is shown
// before the text goes in.
constexpr qsizetype kManyLines = 1000;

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

// The character written for a unit of a block's text: a character beyond the BMP as one
// U+FFFD (written '?', as counted) on its first half.
void AppendCharacter(std::u32string& out, QChar unit) {
  if (unit.isLowSurrogate()) return;
  out += unit.isHighSurrogate() ? U'\uFFFD' : char32_t(unit.unicode());
}

// CP932 bytes as the editor's text: up to the first NUL, every CR LF, lone CR and LF
// one line break.
QString DecodeForEditor(std::string_view cp932) {
  cp932 = cp932.substr(0, cp932.find('\0'));
  const std::u32string unicode = Cp932ToUnicode(cp932);
  QString text(static_cast<qsizetype>(unicode.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (size_t i = 0; i < unicode.size(); ++i) {
    char32_t c = unicode[i];
    if (c == U'\r') {
      if (i + 1 < unicode.size() && unicode[i + 1] == U'\n') ++i;
      c = U'\n';
    }
    *out++ = c < 0x10000 ? QChar(char16_t(c)) : QChar(u'?');  // CP932 decodes to the BMP only
  }
  text.truncate(out - text.data());
  return text;
}

bool IsControl(QChar unit) { return unit.unicode() < 0x20 || unit.unicode() == 0x7F; }
bool IsLineBreak(QChar unit) { return unit == u'\n' || unit == u'\r'; }

// A key that the text edit acts on as a key, not as text: one without text (the arrows,
// Home, Shift+Insert...), or one whose text is the single control character that the
// keyboard gives a key that is no character (Return, Tab, Backspace, Delete, Escape) or a
// key pressed with Ctrl (Ctrl+Z, Ctrl+C, Ctrl+A...). The text edit types none of these but
// the tab. Any other text is typed text, whatever the key: more than one character, or a
// control character that a character key gives (the X keyboard's Linefeed gives LF).
bool IsKey(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.isEmpty()) return true;
  if (text.size() != 1 || !IsControl(text[0])) return false;
  const bool characterKey = event.key() < Qt::Key_Escape || event.key() == Qt::Key_unknown;
  return !characterKey || event.modifiers().testFlag(Qt::ControlModifier);
}

// Whether the text edit types the text as it stands. It looks at the first character only
// and takes the text whole when that one is printable or a tab; of what the input filter
// lets through, that leaves out the line breaks.
bool TypedAsItStands(const QString& text) { return !IsLineBreak(text[0]); }

int leftOutBeeps = 0;  // counted for the tests, which run without a bell

void BeepIfLeftOut(const EditorInput& input) {
  if (!input.leftOut) return;
  ++leftOutBeeps;
  QApplication::beep();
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
  if (systemEdit_) return;
  if (!notAnEdit_ && (removed > 0 || added > 0)) modified_ = true;
  // Blocks before the one holding the change keep their text, so their starts stay valid.
  ForgetStartsBehind(std::max(0, document()->findBlock(position).blockNumber()));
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

std::string EditorWidget::LineBytes(int block, size_t room) const {
  const QTextBlock line = document()->findBlockByNumber(block);
  const QString text = line.text();
  std::u32string unicode;
  unicode.reserve(static_cast<size_t>(text.size()) + 1);
  size_t bytes = 0;
  for (const QChar unit : text) {
    const auto cost = static_cast<size_t>(UnitCost(unit));
    if (bytes + cost > room) return UnicodeToCp932(unicode);
    bytes += cost;
    AppendCharacter(unicode, unit);
  }
  if (line.next().isValid() && bytes < room) unicode += U'\n';
  return UnicodeToCp932(unicode);
}

int EditorWidget::EndOfBytes(int documentPosition, std::string_view cp932) const {
  QTextBlock block = document()->findBlock(documentPosition);
  if (!block.isValid()) return -1;
  QString text = block.text();
  qsizetype unit = documentPosition - block.position();
  std::u32string unicode;
  // The character before decides how the first one is written (behind a kept lead byte).
  size_t contextBytes = 0;
  if (unit > 0 && !text[unit - 1].isSurrogate()) {
    unicode += char32_t(text[unit - 1].unicode());
    contextBytes = static_cast<size_t>(UnitCost(text[unit - 1]));
  }
  size_t bytes = 0;
  while (bytes < cp932.size()) {
    if (unit < text.size()) {
      bytes += static_cast<size_t>(UnitCost(text[unit]));
      AppendCharacter(unicode, text[unit++]);
    } else {
      block = block.next();
      if (!block.isValid()) return -1;  // the text ends first
      unicode += U'\n';
      ++bytes;
      text = block.text();
      unit = 0;
    }
  }
  if (unit < text.size() && text[unit].isLowSurrogate()) ++unit;  // the rest of the last character
  if (bytes != cp932.size()) return -1;  // the bytes end inside a character
  const std::string held = UnicodeToCp932(unicode);
  return std::string_view(held).substr(contextBytes) == cp932 ? block.position() + static_cast<int>(unit) : -1;
}

template <typename Edit>
void EditorWidget::SystemEdit(Edit edit) {
  // Switching undo off empties the undo stack: the user's earlier steps would no longer
  // fit the text after a change that is not recorded. A bulk edit opens its edit block at
  // its first change and keeps undo off until its end; one that changes nothing leaves the
  // user's steps alone.
  const bool single = bulkDepth_ == 0;
  if (single) {
    document()->setUndoRedoEnabled(false);
  } else if (!bulkBlockOpen_) {
    document()->setUndoRedoEnabled(false);
    bulkCursor_.beginEditBlock();
    bulkBlockOpen_ = true;
  }
  systemEdit_ = true;
  edit();
  systemEdit_ = false;
  if (single) document()->setUndoRedoEnabled(true);
}

void EditorWidget::ReplaceSelection(std::string_view cp932) {
  cp932 = cp932.substr(0, cp932.find('\0'));
  QTextCursor cursor = EditCursor();
  const int start = cursor.selectionStart();
  // The inserted text takes the format of the replaced text's first character, or with
  // nothing selected the insertion format.
  const QTextCharFormat format = cursor.hasSelection() ? CharFormatAt(start) : cursor.charFormat();
  if (EndOfBytes(start, cp932) == cursor.selectionEnd()) {
    // The selection holds these very bytes. Decoding them anew could group them into other
    // characters; the characters stay, and only their format changes as a re-insertion's.
    SystemEdit([&] { cursor.setCharFormat(format); });
    cursor.setPosition(cursor.selectionEnd());
  } else {
    const QString text = DecodeForEditor(cp932);
    if (bulkDepth_ > 0 && text.count(u'\n') >= kManyLines) ShowScrollBarAhead();
    SystemEdit([&] { cursor.insertText(text, format); });
    ForgetStartsBehind(document()->findBlock(start).blockNumber());
  }
  cursor.setCharFormat(format);  // typing goes on in the inserted text's format
  SetEditCursor(cursor);
  modified_ = true;
}

void EditorWidget::ReplaceAll(std::string_view cp932) {
  // Like setting a window's text: the new text comes in the editor's default format, and
  // so does text typed into it until a format is set.
  const QTextCharFormat standard;
  const QString text = DecodeForEditor(cp932);
  QTextCursor cursor(document());
  SystemEdit([&] {
    cursor.select(QTextCursor::Document);
    cursor.insertText(text, standard);
    cursor.setPosition(0);
    cursor.setBlockCharFormat(standard);
  });
  validStarts_ = 0;
  SetEditCursor(cursor);
  modified_ = true;
}

void EditorWidget::BeginBulkEdit() {
  if (bulkDepth_++ > 0) return;
  bulkCursor_ = textCursor();
  bulkCursorSet_ = false;
}

void EditorWidget::EndBulkEdit() {
  if (bulkDepth_ == 0 || --bulkDepth_ > 0) return;
  if (bulkBlockOpen_) {
    // The toolkit reports the block's changes now, merged into one; the edits have kept the
    // modified flag and the cached starts already.
    systemEdit_ = true;
    bulkCursor_.endEditBlock();
    systemEdit_ = false;
    bulkBlockOpen_ = false;
    document()->setUndoRedoEnabled(true);
  }
  if (scrollBarShownAhead_) {
    // The text's height is known again: the bar stays exactly where the text needs it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollBarShownAhead_ = false;
  }
  if (bulkCursorSet_) setTextCursor(bulkCursor_);
  bulkCursor_ = QTextCursor();
}

void EditorWidget::ShowScrollBarAhead() {
  // A vertical scroll bar that appears narrows the view, and the toolkit then lays every line
  // out anew, making a layout object for each: after a large insertion into a short text that
  // is a good part of its cost. Shown before the text goes in, the bar narrows the view while
  // the text is still short; the end of the bulk edit gives the policy back.
  if (verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded || verticalScrollBar()->isVisible()) return;
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scrollBarShownAhead_ = true;
}

void EditorWidget::SetEditCursor(const QTextCursor& cursor) {
  if (bulkDepth_ == 0) {
    setTextCursor(cursor);
    return;
  }
  bulkCursor_ = cursor;
  bulkCursorSet_ = true;
}

bool EditorWidget::ApplyCharFormat(const QTextCharFormat& format) {
  if (refuseFormats_) return false;
  QTextCursor cursor = EditCursor();
  if (cursor.hasSelection()) {
    SystemEdit([&] { cursor.setCharFormat(format); });  // no edit: the text stays as it is
  } else {
    cursor.setCharFormat(format);  // the cursor's insertion format
    if (document()->isEmpty()) SetDefaultFormat(format);
  }
  SetEditCursor(cursor);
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
  if (documentPosition >= end) return EditCursor().charFormat();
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
  if (IsKey(*event)) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  // Typed text: every character of it passes the input filter.
  const EditorInput input = FilterEditorInput(event->text());
  BeepIfLeftOut(input);
  if (input.text == event->text() && TypedAsItStands(input.text)) {
    QPlainTextEdit::keyPressEvent(event);  // typing as the text edit has it, nothing changed
    return;
  }
  event->accept();
  if (!input.text.isEmpty()) EnterText(input.text, overwriteMode());
}

void EditorWidget::EnterText(const QString& text, bool overwrite) {
  // As the text edit types: in overwrite mode the character under the caret makes room,
  // except for a line break, which Return inserts without overwriting. The user's insertion
  // stays undoable, in the insertion format.
  QTextCursor cursor = textCursor();
  if (overwrite && !cursor.hasSelection() && !cursor.atBlockEnd() && !IsLineBreak(text[0])) cursor.deleteChar();
  cursor.insertText(text);
  setTextCursor(cursor);
  ensureCursorVisible();
}

void EditorWidget::inputMethodEvent(QInputMethodEvent* event) {
  const EditorInput input = FilterEditorInput(event->commitString());
  BeepIfLeftOut(input);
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
  BeepIfLeftOut(input);
  if (!input.text.isEmpty()) EnterText(input.text, false);  // plain text only; a paste overwrites nothing
}

int LeftOutBeepCount() { return leftOutBeeps; }

}  // namespace vornik::platform::internal
