// The program editor's byte-position interface on its widget. A handle that names no
// editor answers as a missing window would: nothing, zero, false.
#include "platform/editor.h"

#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>

#include "platform/internal/editor_char_format.h"
#include "platform/internal/editor_widget.h"
#include "platform/internal/window_registry.h"

namespace vornik::platform {
namespace {

using internal::EditorWidget;

// A handle that names no window, or a window of another kind, gives null here, and every function
// below answers null with its empty result.
EditorWidget* EditorOf(WindowHandle editor) { return dynamic_cast<EditorWidget*>(internal::WidgetOf(editor)); }

}  // namespace

// The editor becomes a child of the dialog's widget, so it goes with the dialog; a dialog handle
// without a widget makes nothing and returns None.
WindowHandle CreateEditor(WindowHandle dialog, int id, int x, int y, int width, int height) {
  QWidget* parent = internal::WidgetOf(dialog);
  if (parent == nullptr) return WindowHandle::None;
  auto* widget = new EditorWidget(parent);
  widget->setGeometry(x, y, width, height);
  widget->show();
  return internal::RegisterWindow(widget, dialog, id, internal::WindowKind::Editor);
}

int EditorLineCount(WindowHandle editor) {
  EditorWidget* widget = EditorOf(editor);
  // A document always holds at least one block, so a live editor counts at least 1 and only a
  // missing editor gives 0.
  return widget == nullptr ? 0 : widget->document()->blockCount();
}

int EditorLineIndex(WindowHandle editor, int line) {
  EditorWidget* widget = EditorOf(editor);
  if (widget == nullptr || line < 0 || line >= widget->document()->blockCount()) return -1;
  return widget->BlockByteStart(line);
}

std::string EditorGetLine(WindowHandle editor, int line, size_t room) {
  EditorWidget* widget = EditorOf(editor);
  if (widget == nullptr || line < 0 || line >= widget->document()->blockCount()) return {};
  return widget->LineBytes(line, room);
}

std::string EditorGetText(WindowHandle editor) {
  EditorWidget* widget = EditorOf(editor);
  if (widget == nullptr) return {};
  std::string text;
  const int count = widget->document()->blockCount();
  // Each line is fetched without a room limit and appended in order; no separator is added here,
  // so any LF between lines must come from LineBytes.
  for (int line = 0; line < count; ++line) text += widget->LineBytes(line, SIZE_MAX);
  return text;
}

bool EditorHolds(WindowHandle editor, int start, std::string_view cp932) {
  EditorWidget* widget = EditorOf(editor);
  if (widget == nullptr || start < 0) return false;
  const int position = widget->DocumentPosition(start);
  // The byte position must survive the round trip to a document position and back, so a start that
  // the mapping moves gives false; a negative result from EndOfBytes gives false too.
  return widget->BytePosition(position) == start && widget->EndOfBytes(position, cp932) >= 0;
}

int EditorTextLength(WindowHandle editor) {
  EditorWidget* widget = EditorOf(editor);
  return widget == nullptr ? 0 : widget->ByteLength();
}

void EditorSetSel(WindowHandle editor, int start, int end) {
  EditorWidget* widget = EditorOf(editor);
  if (widget == nullptr) return;
  QTextCursor cursor = widget->EditCursor();
  // characterCount includes the document's closing paragraph separator, so one less is the last
  // cursor position, the end of the text.
  const int last = widget->document()->characterCount() - 1;
  if (start == -1) {
    cursor.setPosition(last);
  } else {
    // The anchor goes to start and the caret to end, so a start after end gives a selection
    // running backwards.
    const int to = end < 0 ? last : widget->DocumentPosition(end);
    cursor.setPosition(widget->DocumentPosition(start));
    cursor.setPosition(to, QTextCursor::KeepAnchor);  // the caret at `end`
  }
  widget->SetEditCursor(cursor);
}

void EditorGetSel(WindowHandle editor, int& start, int& end) {
  // Zeroing first makes a missing editor report an empty selection at 0; selectionStart and
  // selectionEnd come ordered whichever way the caret points.
  start = end = 0;
  EditorWidget* widget = EditorOf(editor);
  if (widget == nullptr) return;
  const QTextCursor cursor = widget->EditCursor();
  start = widget->BytePosition(cursor.selectionStart());
  end = widget->BytePosition(cursor.selectionEnd());
}

void EditorReplaceSel(WindowHandle editor, std::string_view cp932) {
  if (EditorWidget* widget = EditorOf(editor)) widget->ReplaceSelection(cp932);
}

void EditorSetText(WindowHandle editor, std::string_view cp932) {
  if (EditorWidget* widget = EditorOf(editor)) widget->ReplaceAll(cp932);
}

bool EditorSetCharFormat(WindowHandle editor, const CharFormat& format) {
  EditorWidget* widget = EditorOf(editor);
  // False both for a missing editor and for one refusing the format, as after
  // EditorRefuseCharFormats.
  return widget != nullptr && widget->ApplyCharFormat(internal::ToTextCharFormat(format));
}

CharFormat EditorGetCharFormat(WindowHandle editor, int position) {
  EditorWidget* widget = EditorOf(editor);
  if (widget == nullptr) return {};
  // The widget's font fills in what the stored format leaves unset.
  return internal::FromTextCharFormat(widget->CharFormatAt(widget->DocumentPosition(position)), widget->font());
}

bool EditorGetModify(WindowHandle editor) {
  EditorWidget* widget = EditorOf(editor);
  return widget != nullptr && widget->Modified();
}

void EditorSetModify(WindowHandle editor, bool modified) {
  if (EditorWidget* widget = EditorOf(editor)) widget->SetModified(modified);
}

EditorBulkEdit::EditorBulkEdit(WindowHandle editor) : editor_(editor) {
  // The destructor looks the editor up by handle again, so a scope whose editor went away
  // meanwhile ends no bulk edit.
  if (EditorWidget* widget = EditorOf(editor_)) widget->BeginBulkEdit();
}

EditorBulkEdit::~EditorBulkEdit() {
  if (EditorWidget* widget = EditorOf(editor_)) widget->EndBulkEdit();
}

void EditorRefuseCharFormats(WindowHandle editor, bool refuse) {
  if (EditorWidget* widget = EditorOf(editor)) widget->SetRefuseFormats(refuse);
}

}  // namespace vornik::platform
