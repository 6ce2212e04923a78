// The toolkit's prompts: QMessageBox, and the file dialogs of file_dialog.cpp. Each is run
// by our loop (prompt_loop.h): while it is open, our messages keep being dispatched. A
// message box with an owner is modal to it; the file dialogs have no owner and block
// nothing, so the main dialog stays usable while one of them is open.
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "platform/internal/file_dialog.h"
#include "platform/internal/prompt_loop.h"
#include "platform/internal/utf8_text.h"
#include "platform/internal/window_registry.h"
#include "platform/prompts.h"

namespace vornik::platform {
namespace {

using internal::FromUtf8;

QMessageBox::Icon ToQtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
    case MessageIcon::Error:
      return QMessageBox::Critical;
    case MessageIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

class MessageBoxWidget final : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  using QWidget::create;  // the window as show() creates it; winId() would make the owner's controls native
};

// Qt fills an empty window title with the program's name on the X server. A box with an
// empty title shows no title text, so once the window exists both of its names are set
// to the empty text there. Qt sets them only when the window is created or retitled.
void ClearTitleOnScreen(MessageBoxWidget* window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) {
    return;  // another window system
  }
  window->create();
  if (window->windowHandle() == nullptr) {
    return;
  }
  xcb_connection_t* connection = x11->connection();
  const auto windowId = static_cast<xcb_window_t>(window->windowHandle()->winId());
  const auto intern = [connection](const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
  };
  const xcb_atom_t netWmName = intern("_NET_WM_NAME");
  const xcb_atom_t utf8String = intern("UTF8_STRING");
  if (netWmName != XCB_ATOM_NONE && utf8String != XCB_ATOM_NONE) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, windowId, netWmName, utf8String, 8, 0, nullptr);
  }
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, windowId, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
  xcb_flush(connection);
}

class QtPrompts final : public Prompts {
 public:
  void ShowMessage(WindowHandle owner, std::string_view text, std::string_view title, MessageIcon icon) override {
    QWidget* parent = internal::WidgetOf(owner);
    auto* box = new MessageBoxWidget(ToQtIcon(icon), FromUtf8(title), FromUtf8(text), QMessageBox::Ok,
                                     parent != nullptr ? parent->window() : nullptr);
    box->setTextFormat(Qt::PlainText);
    if (title.empty()) {
      ClearTitleOnScreen(box);
    }
    const QPointer<QMessageBox> guard(box);
    internal::RunWhileOpen(box, parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    delete guard.data();
  }
  std::optional<std::string> OpenFile(const FileDialogRequest& request) override {
    return internal::RunFileDialog(request, internal::FileDialogKind::Open);
  }
  std::optional<std::string> SaveFile(const FileDialogRequest& request) override {
    return internal::RunFileDialog(request, internal::FileDialogKind::Save);
  }
};

Prompts* installedPrompts = nullptr;  // UI thread only

}  // namespace

Prompts& CurrentPrompts() {
  static QtPrompts toolkitPrompts;
  return installedPrompts != nullptr ? *installedPrompts : toolkitPrompts;
}

void SetPrompts(Prompts* prompts) { installedPrompts = prompts; }

}  // namespace vornik::platform
