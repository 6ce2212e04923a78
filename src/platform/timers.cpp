// Timers by window and id on QTimer. A tick only queues a message; the window code sees
// it through GetMessage like everything else.
#include "platform/timers.h"

#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "platform/internal/message_pump.h"
#include "platform/internal/timer_table.h"
#include "platform/internal/window_registry.h"

namespace vornik::platform {
namespace {

// The shortest period a timer runs at; shorter requests are raised to it, so that a zero
// period cannot flood the loop.
constexpr unsigned kMinimumPeriodMs = 10;

using TimerKey = std::pair<uint32_t, uintptr_t>;  // window, id

std::map<TimerKey, std::unique_ptr<QTimer>>& Timers() {
  static auto* timers = new std::map<TimerKey, std::unique_ptr<QTimer>>;
  return *timers;
}

}  // namespace

void SetTimer(WindowHandle window, uintptr_t id, unsigned milliseconds) {
  if (internal::FindWindow(window) == nullptr) {
    return;
  }
  std::unique_ptr<QTimer>& timer = Timers()[TimerKey(uint32_t(window), id)];
  if (!timer) {
    timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout,
                     [window, id] { internal::PostCoalesced({window, kMsgTimer, id, 0}); });
  }
  timer->start(int(std::max(milliseconds, kMinimumPeriodMs)));
}

void KillTimer(WindowHandle window, uintptr_t id) { Timers().erase(TimerKey(uint32_t(window), id)); }

bool HasTimer(WindowHandle window, uintptr_t id) { return Timers().count(TimerKey(uint32_t(window), id)) != 0; }

namespace internal {

void KillWindowTimers(WindowHandle window) {
  auto& timers = Timers();
  const auto first = timers.lower_bound(TimerKey(uint32_t(window), 0));
  auto last = first;
  while (last != timers.end() && last->first.first == uint32_t(window)) {
    ++last;
  }
  timers.erase(first, last);
}

void KillAllTimers() { Timers().clear(); }

}  // namespace internal
}  // namespace vornik::platform
