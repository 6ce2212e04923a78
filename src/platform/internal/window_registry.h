// Platform-internal: the table of live windows behind the handles. Included only by the
// platform's own .cpp files, which are the only ones that see the toolkit's types.
#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

#include "platform/window_handle.h"

namespace vornik::platform::internal {

enum class WindowKind { Dialog, PushButton, CheckButton, GroupBox, Static, ComboBox, Editor, Other };

struct WindowRecord {
  QPointer<QWidget> widget;
  WindowHandle parent = WindowHandle::None;
  int id = 0;
  WindowKind kind = WindowKind::Other;
  DialogProcedure procedure = nullptr;  // dialogs only
};

// Registers a widget and returns its new, never reused handle. UI thread only.
WindowHandle RegisterWindow(QWidget* widget, WindowHandle parent, int id, WindowKind kind,
                            DialogProcedure procedure = nullptr);
// Forgets the window and every window whose parent it is (the widgets are not deleted).
void UnregisterWindow(WindowHandle window);
// The record of a live window, or nullptr. UI thread only.
WindowRecord* FindWindow(WindowHandle window);
QWidget* WidgetOf(WindowHandle window);
template <typename T>
T* WidgetAs(WindowHandle window) {
  return qobject_cast<T*>(WidgetOf(window));
}
// The handle of a registered widget, or None.
WindowHandle HandleOf(const QWidget* widget);
// The dialog that a control belongs to (itself for a dialog).
WindowHandle DialogOf(WindowHandle window);
// The live windows whose parent is the given one, in creation order.
std::vector<WindowHandle> ChildrenOf(WindowHandle parent);
// Every registered window, in creation order.
std::vector<WindowHandle> AllWindows();

}  // namespace vornik::platform::internal
