// Typing and pasting reach the editor's widget as key events and its paste slot.
#include "platform/user_input.h"

#include <gtest/gtest.h>

#include <QTextEdit>
#include <QWidget>

#include "platform/internal/window_registry.h"

namespace vornik::platform {
namespace {

TEST(UserInputTest, TypingAndPastingReachTheEditorWidget) {
  QWidget dialog;
  auto* edit = new QTextEdit(&dialog);
  const WindowHandle parent = internal::RegisterWindow(&dialog, WindowHandle::None, 0, internal::WindowKind::Dialog);
  const WindowHandle editor = internal::RegisterWindow(edit, parent, 1, internal::WindowKind::Editor);

  // CR LF and LF are each one press of Enter; a character beyond the basic plane one key.
  TypeIntoEditor(editor, "seta 1\r\nseta 2\nジャンプ😀");
  EXPECT_EQ(edit->toPlainText(), QString::fromUtf8("seta 1\nseta 2\nジャンプ😀"));
  PressKey(editor, "Backspace");
  PressKey(editor, "Backspace");
  EXPECT_EQ(edit->toPlainText(), QString::fromUtf8("seta 1\nseta 2\nジャン"));

  edit->moveCursor(QTextCursor::Start);
  PasteIntoEditor(editor, "end\n");
  EXPECT_EQ(edit->toPlainText(), QString::fromUtf8("end\nseta 1\nseta 2\nジャン"));
  internal::UnregisterWindow(parent);
}

}  // namespace
}  // namespace vornik::platform
