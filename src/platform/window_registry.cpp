// The table of live windows. Handles count up from 1 and are never reused, so a stale
// handle names nothing. Records are kept in handle order, which is creation order: the
// first control of a dialog with a given id is the one with the smallest handle.
#include "platform/internal/window_registry.h"

#include <QObject>

#include <map>
#include <vector>

#include "platform/internal/timer_table.h"

namespace vornik::platform::internal {
namespace {

struct Registry {
  std::map<uint32_t, WindowRecord> records;
  uint32_t lastHandle = 0;
};

// Never destroyed: widgets that outlive the process's static objects still reach it from
// their destroyed() connection.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

// The window and, depth first, every window below it.
void CollectTree(WindowHandle window, std::vector<WindowHandle>& out) {
  out.push_back(window);
  for (const auto& [handle, record] : TheRegistry().records) {
    if (record.parent == window) {
      CollectTree(WindowHandle(handle), out);
    }
  }
}

}  // namespace

WindowHandle RegisterWindow(QWidget* widget, WindowHandle parent, int id, WindowKind kind,
                            DialogProcedure procedure) {
  Registry& registry = TheRegistry();
  const WindowHandle handle = WindowHandle(++registry.lastHandle);
  registry.records[uint32_t(handle)] = WindowRecord{widget, parent, id, kind, procedure};
  // A widget deleted behind our back takes its handle (and its children's) with it.
  QObject::connect(widget, &QObject::destroyed, [handle] { UnregisterWindow(handle); });
  return handle;
}

void UnregisterWindow(WindowHandle window) {
  if (TheRegistry().records.count(uint32_t(window)) == 0) {
    return;
  }
  std::vector<WindowHandle> tree;
  CollectTree(window, tree);
  for (const WindowHandle handle : tree) {
    TheRegistry().records.erase(uint32_t(handle));
    KillWindowTimers(handle);
  }
}

WindowRecord* FindWindow(WindowHandle window) {
  auto& records = TheRegistry().records;
  const auto found = records.find(uint32_t(window));
  if (found == records.end() || found->second.widget.isNull()) {
    return nullptr;
  }
  return &found->second;
}

QWidget* WidgetOf(WindowHandle window) {
  const WindowRecord* record = FindWindow(window);
  return record != nullptr ? record->widget.data() : nullptr;
}

WindowHandle HandleOf(const QWidget* widget) {
  if (widget == nullptr) {
    return WindowHandle::None;
  }
  for (const auto& [handle, record] : TheRegistry().records) {
    if (record.widget == widget) {
      return WindowHandle(handle);
    }
  }
  return WindowHandle::None;
}

WindowHandle DialogOf(WindowHandle window) {
  for (const WindowRecord* record = FindWindow(window); record != nullptr; record = FindWindow(window)) {
    if (record->kind == WindowKind::Dialog || record->parent == WindowHandle::None) {
      return window;
    }
    window = record->parent;
  }
  return WindowHandle::None;
}

std::vector<WindowHandle> ChildrenOf(WindowHandle parent) {
  std::vector<WindowHandle> children;
  for (const auto& [handle, record] : TheRegistry().records) {
    if (record.parent == parent && !record.widget.isNull()) {
      children.push_back(WindowHandle(handle));
    }
  }
  return children;
}

std::vector<WindowHandle> AllWindows() {
  std::vector<WindowHandle> all;
  for (const auto& [handle, record] : TheRegistry().records) {
    all.push_back(WindowHandle(handle));
  }
  return all;
}

}  // namespace vornik::platform::internal
