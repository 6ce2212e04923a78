// The UI thread's message queue: a mutex-guarded deque. Toolkit events only append to it;
// the window code takes one message at a time. While the queue is empty, GetMessage runs
// the toolkit's event processing, and a Post from any thread wakes that wait by writing to
// an eventfd that the toolkit's event loop watches. The posting thread thus touches nothing
// of the toolkit's own state.
//
// A window's paints are taken at most once per display refresh: a paint that falls due
// less than one period after the window's last one stays queued (still coalescing later
// requests) while other messages pass it, and a single-shot timer on the UI thread ends
// the wait in GetMessage at the period's end, so the last state shows within one refresh.
#include "platform/message_queue.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QRegion>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>

#include "platform/internal/message_pump.h"
#include "platform/internal/refresh_period.h"
#include "platform/internal/window_registry.h"

namespace vornik::platform {
namespace {

using CoalesceKey = std::tuple<uint32_t, uint32_t, uintptr_t>;  // target, id, wParam
using Clock = std::chrono::steady_clock;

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
  // When each window's last paint was taken; the UI thread's alone, like the paint spacing.
  std::map<WindowHandle, Clock::time_point> lastPaint;
  double paintSpacingForTesting = -1;  // seconds; negative for the display's refresh period
  QTimer* heldPaintTimer = nullptr;    // ends a wait for a held paint; while the pump is started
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

bool IsPaint(const Entry& entry) { return entry.coalesced && entry.message.id == kMsgPaint; }

// The shortest time between two paints of the window. UI thread only.
Clock::duration PaintSpacing(const Queue& queue, WindowHandle window) {
  const double seconds = queue.paintSpacingForTesting >= 0 ? queue.paintSpacingForTesting
                                                            : internal::RefreshPeriodSeconds(internal::WidgetOf(window));
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Whether a paint waiting for its window's next refresh stays queued for now.
enum class Holds { Keep, Release };

struct Popped {
  bool taken = false;
  std::optional<Clock::time_point> heldUntil;  // the first held paint's due time, when one is held
};

// Takes the first message that is due. UI thread only.
Popped Pop(Message& message, Holds holds) {
  Queue& queue = TheQueue();
  const std::lock_guard lock(queue.mutex);
  Popped popped;
  const Clock::time_point now = Clock::now();
  for (auto it = queue.entries.begin(); it != queue.entries.end(); ++it) {
    const WindowHandle target = it->message.target;
    if (IsPaint(*it) && holds == Holds::Keep) {
      const auto last = queue.lastPaint.find(target);
      if (last != queue.lastPaint.end()) {
        const Clock::time_point due = last->second + PaintSpacing(queue, target);
        if (now < due) {
          popped.heldUntil = std::min(popped.heldUntil.value_or(due), due);
          continue;
        }
      }
    }
    if (IsPaint(*it)) {
      queue.lastPaint[target] = now;
    }
    // Once taken, a coalesced message no longer stands for later requests.
    if (it->coalesced) {
      queue.waiting.erase(KeyOf(it->message));
    }
    message = it->message;
    queue.entries.erase(it);
    popped.taken = true;
    return popped;
  }
  return popped;
}

// Makes the toolkit's wait end by the time given. UI thread only.
void WakeUpBy(Clock::time_point due) {
  QTimer* timer = TheQueue().heldPaintTimer;
  if (timer == nullptr) {
    return;
  }
  const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
  const int milliseconds = int(std::max<std::chrono::milliseconds::rep>(remaining.count(), 0));
  if (!timer->isActive() || timer->remainingTime() > milliseconds) {
    timer->start(milliseconds);
  }
}

// What a window's default painting repaints: the window itself, not its controls, which
// repaint themselves when they change (a window's repaint does not reach its children).
// Repainting them all with it would cost the UI thread a redraw of the whole dialog.
QRegion OwnArea(const QWidget& widget) {
  QRegion area(widget.rect());
  for (const QObject* child : widget.children()) {
    const auto* control = qobject_cast<const QWidget*>(child);
    if (control != nullptr && !control->isWindow() && control->isVisible()) {
      area -= control->geometry();
    }
  }
  return area;
}

}  // namespace

void Post(const Message& message) {
  Queue& queue = TheQueue();
  const std::lock_guard lock(queue.mutex);
  AppendLocked(queue, message, false);
}

bool GetMessage(Message& message) {
  for (;;) {
    const Popped popped = Pop(message, Holds::Keep);
    if (popped.taken) {
      return message.id != kMsgQuit;
    }
    if (popped.heldUntil) {
      WakeUpBy(*popped.heldUntil);
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

bool PeekMessage(Message& message) {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return Pop(message, Holds::Keep).taken;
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
    widget->update(OwnArea(*widget));
  }
  return result;
}

void Invalidate(WindowHandle window) { internal::PostCoalesced({window, kMsgPaint, 0, 0}); }

void ProcessPendingMessages() {
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    Message message;
    if (!Pop(message, Holds::Release).taken) {
      // A second pass delivers what the toolkit posted while it ran the first one.
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      if (!Pop(message, Holds::Release).taken) {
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
  // Its tick only has to end the toolkit's wait; GetMessage then finds the paint due.
  auto* heldPaintTimer = new QTimer;
  heldPaintTimer->setSingleShot(true);
  heldPaintTimer->setTimerType(Qt::PreciseTimer);
  Queue& queue = TheQueue();
  const std::lock_guard lock(queue.mutex);
  queue.wakeFd = fd;
  queue.wakeNotifier = notifier;
  queue.heldPaintTimer = heldPaintTimer;
  if (!queue.entries.empty()) {
    WakeUp(fd);
  }
}

void StopMessagePump() {
  Queue& queue = TheQueue();
  int fd = -1;
  QSocketNotifier* notifier = nullptr;
  QTimer* heldPaintTimer = nullptr;
  {
    const std::lock_guard lock(queue.mutex);
    fd = queue.wakeFd;
    notifier = queue.wakeNotifier;
    heldPaintTimer = queue.heldPaintTimer;
    queue.wakeFd = -1;
    queue.wakeNotifier = nullptr;
    queue.heldPaintTimer = nullptr;
    queue.entries.clear();
    queue.waiting.clear();
    queue.lastPaint.clear();
  }
  delete notifier;
  delete heldPaintTimer;
  if (fd >= 0) {
    close(fd);
  }
}

void SetPaintSpacingForTesting(double seconds) {
  Queue& queue = TheQueue();
  const std::lock_guard lock(queue.mutex);
  queue.paintSpacingForTesting = seconds;
}

}  // namespace internal
}  // namespace vornik::platform
