// The program editor's byte-position interface on its widget. A handle that names no
// editor answers as a missing window would: nothing, zero, false.
#include "platform/editor.h"

#include <QTextCursor>
#include <QTextDocument>


#include "platform/internal/editor_char_format.h"
#include "platform/internal/editor_widget.h"
#include "platform/internal/window_registry.h"

namespace vornik::platform {
namespace {

using internal::EditorWidget;

EditorWidget* EditorOf(WindowHandle editor) { return dynamic_cast<EditorWidget*>(internal::WidgetOf(editor)); }

}  // namespace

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
  std::string bytes = widget->BlockBytes(line);
  if (line + 1 < widget->document()->blockCount()) bytes += '\n';
  if (bytes.size() > room) bytes.resize(room);
  return bytes;
}

std::string EditorGetText(WindowHandle editor) {
  EditorWidget* widget = EditorOf(editor);
  if (widget == nullptr) return {};
  std::string text;
  const int count = widget->document()->blockCount();
  for (int line = 0; line < count; ++line) {
    if (line > 0) text += '\n';
    text += widget->BlockBytes(line);
  }
  return text;
}

int EditorTextLength(WindowHandle editor) {
  EditorWidget* widget = EditorOf(editor);
  return widget == nullptr ? 0 : widget->ByteLength();
}

void EditorSetSel(WindowHandle editor, int start, int end) {
  EditorWidget* widget = EditorOf(editor);
  if (widget == nullptr) return;
  QTextCursor cursor = widget->textCursor();
  const int last = widget->document()->characterCount() - 1;
  if (start == -1) {
    cursor.setPosition(last);
  } else {
    const int to = end < 0 ? last : widget->DocumentPosition(end);
    cursor.setPosition(widget->DocumentPosition(start));
    cursor.setPosition(to, QTextCursor::KeepAnchor);  // the caret at `end`
  }
  widget->setTextCursor(cursor);
}

void EditorGetSel(WindowHandle editor, int& start, int& end) {
  start = end = 0;
  EditorWidget* widget = EditorOf(editor);
  if (widget == nullptr) return;
  const QTextCursor cursor = widget->textCursor();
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
  return widget != nullptr && widget->ApplyCharFormat(internal::ToTextCharFormat(format));
}

CharFormat EditorGetCharFormat(WindowHandle editor, int position) {
  EditorWidget* widget = EditorOf(editor);
  if (widget == nullptr) return {};
  return internal::FromTextCharFormat(widget->CharFormatAt(widget->DocumentPosition(position)), widget->font());
}

bool EditorGetModify(WindowHandle editor) {
  EditorWidget* widget = EditorOf(editor);
  return widget != nullptr && widget->Modified();
}

void EditorSetModify(WindowHandle editor, bool modified) {
  if (EditorWidget* widget = EditorOf(editor)) widget->SetModified(modified);
}

void EditorRefuseCharFormats(WindowHandle editor, bool refuse) {
  if (EditorWidget* widget = EditorOf(editor)) widget->SetRefuseFormats(refuse);
}

}  // namespace vornik::platform
