// The loop that a box or file dialog runs while it is open: our own, so the program's
// messages keep being dispatched.
#include "platform/internal/prompt_loop.h"

#include <QDialog>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <vector>

#include "platform/internal/window_registry.h"
#include "platform/message_queue.h"

namespace vornik::platform::internal {
namespace {

bool AnyGone(const std::vector<WindowHandle>& windows) {
  return std::any_of(windows.begin(), windows.end(), [](WindowHandle window) { return FindWindow(window) == nullptr; });
}

}  // namespace

bool RunWhileOpen(QDialog* box, Qt::WindowModality modality) {
  const QPointer<QDialog> guard(box);
  const std::vector<WindowHandle> dialogs = TopLevelDialogs();
  // Closing the box must end the wait in GetMessage, which waits for one of our messages.
  QObject::connect(box, &QDialog::finished, [] { Post({WindowHandle::None, kMsgNull, 0, 0}); });
  box->setWindowModality(modality);
  box->show();
  box->activateWindow();  // the box takes the keyboard, as a box that comes up does on Windows
  // Hidden without finishing (hide() from code) ends the wait as well.
  if (QWindow* window = box->windowHandle()) {
    QObject::connect(window, &QWindow::visibleChanged, [](bool visible) {
      if (!visible) Post({WindowHandle::None, kMsgNull, 0, 0});
    });
  }
  Message message;
  while (guard && guard->isVisible()) {
    if (!GetMessage(message)) {
      Post(message);  // the quit is for the loop outside
      guard->reject();
      break;
    }
    DispatchMessage(message);
    if (guard && AnyGone(dialogs)) {
      guard->reject();
      break;
    }
  }
  return guard && guard->result() == QDialog::Accepted;
}

std::vector<WindowHandle> TopLevelDialogs() {
  std::vector<WindowHandle> dialogs;
  for (const WindowHandle window : AllWindows()) {
    const WindowRecord* record = FindWindow(window);
    if (record->kind == WindowKind::Dialog && record->parent == WindowHandle::None) {
      dialogs.push_back(window);
    }
  }
  return dialogs;
}

}  // namespace vornik::platform::internal
