// The UI thread's message queue: a mutex-guarded deque. Toolkit events only append to it;
// the window code takes one message at a time. While the queue is empty, GetMessage runs
// the toolkit's event processing, and a Post from any thread wakes that wait through an
// event posted to a small wake object on the UI thread.
#include "platform/message_queue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <mutex>
#include <set>
#include <tuple>

#include "platform/internal/message_pump.h"
#include "platform/internal/window_registry.h"

namespace vornik::platform {
namespace {

using CoalesceKey = std::tuple<uint32_t, uint32_t, uintptr_t>;  // target, id, wParam

struct Entry {
  Message message;
  bool coalesced = false;
};

// Receives the wake events; processing one is all it takes to end a wait.
class WakeObject : public QObject {
 public:
  bool event(QEvent* event) override { return event->type() == QEvent::User || QObject::event(event); }
};

struct Queue {
  std::mutex mutex;
  std::deque<Entry> entries;
  std::set<CoalesceKey> waiting;  // keys of the coalesced messages in `entries`
  WakeObject* wake = nullptr;     // set while the pump is started
};

// Never destroyed, so that a thread posting late never meets a destroyed mutex.
Queue& TheQueue() {
  static Queue* queue = new Queue;
  return *queue;
}

CoalesceKey KeyOf(const Message& message) {
  return CoalesceKey(uint32_t(message.target), message.id, message.wParam);
}

// Caller holds the mutex. The wake is needed only when the queue goes from empty to not
// empty: the UI thread waits only after it has found the queue empty.
void AppendLocked(Queue& queue, const Message& message, bool coalesced) {
  const bool wasEmpty = queue.entries.empty();
  queue.entries.push_back(Entry{message, coalesced});
  if (wasEmpty && queue.wake != nullptr) {
    QCoreApplication::postEvent(queue.wake, new QEvent(QEvent::User));
  }
}

bool Pop(Message& message) {
  Queue& queue = TheQueue();
  const std::lock_guard lock(queue.mutex);
  if (queue.entries.empty()) {
    return false;
  }
  const Entry entry = queue.entries.front();
  queue.entries.pop_front();
  // Once taken, a coalesced message no longer stands for later requests.
  if (entry.coalesced) {
    queue.waiting.erase(KeyOf(entry.message));
  }
  message = entry.message;
  return true;
}

}  // namespace

void Post(const Message& message) {
  Queue& queue = TheQueue();
  const std::lock_guard lock(queue.mutex);
  AppendLocked(queue, message, false);
}

bool GetMessage(Message& message) {
  while (!Pop(message)) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return message.id != kMsgQuit;
}

bool PeekMessage(Message& message) {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return Pop(message);
}

intptr_t DispatchMessage(const Message& message) {
  const internal::WindowRecord* record = internal::FindWindow(message.target);
  if (record == nullptr || record->procedure == nullptr) {
    return 0;
  }
  // The procedure may destroy the window: keep what is needed afterwards.
  const DialogProcedure procedure = record->procedure;
  const QPointer<QWidget> widget = record->widget;
  const intptr_t result = procedure(message.target, message.id, message.wParam, message.lParam);
  // A paint the procedure left unhandled gets the default painting.
  if (message.id == kMsgPaint && result == 0 && internal::FindWindow(message.target) != nullptr && widget) {
    widget->update();
  }
  return result;
}

void Invalidate(WindowHandle window) { internal::PostCoalesced({window, kMsgPaint, 0, 0}); }

void ProcessPendingMessages() {
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    Message message;
    if (!Pop(message)) {
      // A second pass delivers what the toolkit posted while it ran the first one.
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      if (!Pop(message)) {
        return;
      }
    }
    DispatchMessage(message);
  }
}

namespace internal {

void PostCoalesced(const Message& message) {
  Queue& queue = TheQueue();
  const std::lock_guard lock(queue.mutex);
  if (queue.waiting.insert(KeyOf(message)).second) {
    AppendLocked(queue, message, true);
  }
}

void StartMessagePump() {
  auto* wake = new WakeObject;
  Queue& queue = TheQueue();
  const std::lock_guard lock(queue.mutex);
  queue.wake = wake;
  if (!queue.entries.empty()) {
    QCoreApplication::postEvent(wake, new QEvent(QEvent::User));
  }
}

void StopMessagePump() {
  Queue& queue = TheQueue();
  WakeObject* wake = nullptr;
  {
    const std::lock_guard lock(queue.mutex);
    wake = queue.wake;
    queue.wake = nullptr;
    queue.entries.clear();
    queue.waiting.clear();
  }
  delete wake;
}

}  // namespace internal
}  // namespace vornik::platform
