// A user's actions, performed on the real widgets through the toolkit's events and
// signals, so that a test follows the whole way from a widget to the message queue.
#include "platform/user_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "platform/internal/utf8_text.h"
#include "platform/internal/window_registry.h"

namespace vornik::platform {
namespace {

using internal::FromUtf8;

void SendKey(QWidget* target, int key, const QString& text) {
  const QPointer<QWidget> guard(target);
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &press);
  if (guard) {
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(guard, &release);
  }
}

}  // namespace

void ClickControl(WindowHandle button) {
  QWidget* widget = internal::WidgetOf(button);
  if (widget == nullptr) {
    return;
  }
  const QPointer<QWidget> guard(widget);
  const QPointF local = QRectF(widget->rect()).center();
  const QPointF global = widget->mapToGlobal(local);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  if (guard) {
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(guard, &release);
  }
}

void ChooseComboEntry(WindowHandle combo, int index) {
  auto* box = internal::WidgetAs<QComboBox>(combo);
  if (box == nullptr || !box->isEnabled() || index < 0 || index >= box->count()) {
    return;
  }
  // What the list does when the user picks an entry: select it, then report the choice.
  box->setCurrentIndex(index);
  emit box->activated(index);
}

void TypeIntoEditor(WindowHandle editor, std::string_view utf8) {
  QWidget* widget = internal::WidgetOf(editor);
  if (widget == nullptr) {
    return;
  }
  const QString text = FromUtf8(utf8);
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A character outside the basic plane comes as one key with both halves.
    const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString key = text.mid(i, length);
    i += length - 1;
    if (key == QLatin1String("\n") && i > 0 && text.at(i - 1) == QLatin1Char('\r')) {
      continue;  // CR LF is one press of Enter
    }
    if (key == QLatin1String("\n") || key == QLatin1String("\r")) {
      SendKey(widget, Qt::Key_Return, QStringLiteral("\r"));
    } else if (key == QLatin1String("\t")) {
      SendKey(widget, Qt::Key_Tab, key);
    } else {
      SendKey(widget, Qt::Key_unknown, key);
    }
  }
}

void PasteIntoEditor(WindowHandle editor, std::string_view utf8) {
  QWidget* widget = internal::WidgetOf(editor);
  if (widget == nullptr) {
    return;
  }
  QGuiApplication::clipboard()->setText(FromUtf8(utf8));
  QMetaObject::invokeMethod(widget, "paste");
}

void PressKey(WindowHandle window, std::string_view key) {
  QWidget* widget = internal::WidgetOf(window);
  if (widget == nullptr) {
    return;
  }
  // A key goes to the focused control of a dialog, and from there up to the dialog.
  if (widget->isWindow() && widget->focusWidget() != nullptr) {
    widget = widget->focusWidget();
  }
  if (key == "Escape") {
    SendKey(widget, Qt::Key_Escape, QStringLiteral("\x1b"));
  } else if (key == "Return") {
    SendKey(widget, Qt::Key_Return, QStringLiteral("\r"));
  } else if (key == "Backspace") {
    SendKey(widget, Qt::Key_Backspace, QStringLiteral("\b"));
  }
}

void CloseWindowBox(WindowHandle window) {
  if (QWidget* widget = internal::WidgetOf(window)) {
    widget->window()->close();
  }
}

}  // namespace vornik::platform
