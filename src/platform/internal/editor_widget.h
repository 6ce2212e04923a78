// Platform-internal: the program editor's widget. Paragraphs of formatted characters
// whose positions are counted in CP932 bytes (a double-byte character two, a line break
// one); every character that the user types, commits or pastes passes the editor's input
// filter, while the keys that are commands act as in the text edit. Built on the plain text
// edit, which formats characters as well but lays out only the lines that change:
// the rich text edit lays out the whole document again at every change, which makes a
// translation (a re-insertion per line) quadratic in the program's length.
#pragma once

#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextCursor>

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace vornik::platform::internal {

class EditorWidget : public QPlainTextEdit {
 public:
  explicit EditorWidget(QWidget* parent);

  // Byte positions. A position inside a double-byte character stands for its start.
  int ByteLength();
  int BlockByteStart(int block);  // block number must exist
  int DocumentPosition(int bytePosition);
  int BytePosition(int documentPosition);
  // The block's text in CP932 bytes with its line break when another block follows: as many
  // whole characters as fit into `room` bytes (the line break counts one).
  std::string LineBytes(int block, size_t room) const;
  // The document position where the bytes end when the text from the document position on
  // is exactly those bytes; -1 when it is not. Costs only the range's length.
  int EndOfBytes(int documentPosition, std::string_view cp932) const;

  // The system's own edits: not undoable, and they set the modified flag. Text in CP932;
  // CR LF, a lone CR and LF each become one line break; a NUL ends the text. A replacement
  // by the very bytes that the selection holds changes only the format.
  void ReplaceSelection(std::string_view cp932);
  void ReplaceAll(std::string_view cp932);

  // A bulk edit: until the outermost EndBulkEdit, the system's selection, formats and
  // replacements act on a cursor of the editor's own inside one edit block, so the widget
  // neither scrolls nor lays out the text; at the end the widget takes that cursor once.
  void BeginBulkEdit();
  void EndBulkEdit();
  // The cursor that the system's operations use: the bulk edit's, else the widget's.
  QTextCursor EditCursor() const { return bulkDepth_ > 0 ? bulkCursor_ : textCursor(); }
  void SetEditCursor(const QTextCursor& cursor);
  // On the selection, or with an empty selection the format of the next insertion; on an
  // empty editor it also becomes the editor's default format, as on a rich edit control.
  // False, with nothing changed, while formats are refused.
  bool ApplyCharFormat(const QTextCharFormat& format);
  // The format of the character at the document position; at the end, the caret's
  // insertion format. What the text leaves unset reads as the default format.
  QTextCharFormat CharFormatAt(int documentPosition) const;

  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }
  void SetRefuseFormats(bool refuse) { refuseFormats_ = refuse; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // The user's edits: they set the modified flag and move the starts of the blocks behind.
  void OnContentsChange(int position, int removed, int added);
  // Inserts the user's filtered text at the caret, as typed text or, without overwriting, as
  // a paste.
  void EnterText(const QString& text, bool overwrite);
  // Makes the format the one that text without a format of its own shows in, also text
  // typed once all text has been removed.
  void SetDefaultFormat(const QTextCharFormat& format);
  // The format as the document holds it, without the default under it.
  QTextCharFormat StoredFormatAt(int documentPosition) const;
  // Makes the cached block starts valid up to and including the block.
  void EnsureStarts(int block) { ExtendStarts(block, INT_MAX); }
  // Computes further block starts, up to the block, while the last known start is not
  // behind `bytePosition`.
  void ExtendStarts(int block, int bytePosition);
  // The blocks behind this one may start elsewhere now.
  void ForgetStartsBehind(int block) { validStarts_ = std::min(validStarts_, block + 1); }
  // Before a large insertion of a bulk edit: the vertical scroll bar that the text will need.
  void ShowScrollBarAhead();
  // Runs a system edit with undo switched off, so it leaves nothing to undo. The edit keeps
  // the modified flag and the cached starts itself; the change it reports is not the user's.
  template <typename Edit>
  void SystemEdit(Edit edit);

  // starts_[b] is the byte position of block b, valid for b < validStarts_.
  std::vector<int> starts_;
  int validStarts_ = 0;
  bool modified_ = false;
  bool refuseFormats_ = false;
  bool notAnEdit_ = false;  // a composition change leaves the text as it is
  bool systemEdit_ = false;  // the change being reported is the system's own
  int bulkDepth_ = 0;
  QTextCursor bulkCursor_;
  bool bulkBlockOpen_ = false;  // the bulk edit has changed the document: its edit block is open
  bool bulkCursorSet_ = false;  // the bulk edit moved the cursor or changed its format
  bool scrollBarShownAhead_ = false;
  QTextCharFormat defaultFormat_;  // empty: the widget's font
};

// How often the editors have beeped for input that they left out (the offscreen platform,
// which tests run on, has no bell to hear).
int LeftOutBeepCount();

}  // namespace vornik::platform::internal
