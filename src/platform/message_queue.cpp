// The UI thread's message queue: a mutex-guarded deque. Toolkit events only append to it;
// the window code takes one message at a time. While the queue is empty, GetMessage runs
// the toolkit's event processing, and a Post from any thread wakes that wait by writing to
// an eventfd that the toolkit's event loop watches. The posting thread thus touches nothing
// of the toolkit's own state.
#include "platform/message_queue.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <sys/eventfd.h>
#include <unistd.h>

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

struct Queue {
  std::mutex mutex;
  std::deque<Entry> entries;
  std::set<CoalesceKey> waiting;  // keys of the coalesced messages in `entries`
  int wakeFd = -1;                // eventfd, open while the pump is started
  QSocketNotifier* wakeNotifier = nullptr;
};

// Never destroyed, so that a thread posting late never meets a destroyed mutex.
Queue& TheQueue() {
  static Queue* queue = new Queue;
  return *queue;
}

CoalesceKey KeyOf(const Message& message) {
  return CoalesceKey(uint32_t(message.target), message.id, message.wParam);
}

void WakeUp(int fd) {
  const uint64_t one = 1;
  // A full counter already means "wake up", so a failed write loses nothing.
  [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof one);
}

// Caller holds the mutex. The wake is needed only when the queue goes from empty to not
// empty: the UI thread waits only after it has found the queue empty.
void AppendLocked(Queue& queue, const Message& message, bool coalesced) {
  const bool wasEmpty = queue.entries.empty();
  queue.entries.push_back(Entry{message, coalesced});
  if (wasEmpty && queue.wakeFd >= 0) {
    WakeUp(queue.wakeFd);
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
  const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
  // Reading resets the counter; being woken is all the notification is for.
  QObject::connect(notifier, &QSocketNotifier::activated, [fd] {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(fd, &count, sizeof count);
  });
  Queue& queue = TheQueue();
  const std::lock_guard lock(queue.mutex);
  queue.wakeFd = fd;
  queue.wakeNotifier = notifier;
  if (!queue.entries.empty()) {
    WakeUp(fd);
  }
}

void StopMessagePump() {
  Queue& queue = TheQueue();
  int fd = -1;
  QSocketNotifier* notifier = nullptr;
  {
    const std::lock_guard lock(queue.mutex);
    fd = queue.wakeFd;
    notifier = queue.wakeNotifier;
    queue.wakeFd = -1;
    queue.wakeNotifier = nullptr;
    queue.entries.clear();
    queue.waiting.clear();
  }
  delete notifier;
  if (fd >= 0) {
    close(fd);
  }
}

}  // namespace internal
}  // namespace vornik::platform
