// Platform-internal: the program editor's widget. Paragraphs of formatted characters
// whose positions are counted in CP932 bytes (a double-byte character two, a line break
// one); what the user types or pastes passes the editor's input filter. Built on the plain
// text edit, which formats characters as well but lays out only the lines that change:
// the rich text edit lays out the whole document again at every change, which makes a
// translation (a re-insertion per line) quadratic in the program's length.
#pragma once

#include <QTextCharFormat>
#include <QPlainTextEdit>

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
  // The block's text in CP932 bytes, without its line break.
  std::string BlockBytes(int block) const;

  // The system's own edits: not undoable, and they set the modified flag. Text in CP932;
  // CR LF, a lone CR and LF each become one line break; a NUL ends the text.
  void ReplaceSelection(std::string_view cp932);
  void ReplaceAll(std::string_view cp932);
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
  void OnContentsChange(int position, int removed, int added);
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
  // Runs a system edit with undo switched off, so it leaves nothing to undo.
  template <typename Edit>
  void WithoutUndo(Edit edit);

  // starts_[b] is the byte position of block b, valid for b < validStarts_.
  std::vector<int> starts_;
  int validStarts_ = 0;
  bool modified_ = false;
  bool refuseFormats_ = false;
  bool notAnEdit_ = false;  // a format or composition change leaves the text as it is
  QTextCharFormat defaultFormat_;  // empty: the widget's font
};

}  // namespace vornik::platform::internal
