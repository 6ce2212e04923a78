// A dialog procedure for the platform tests that records every message it is handed.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

#include "platform/message_queue.h"
#include "platform/window_handle.h"

namespace vornik::platform::testing {

struct Recorder {
  std::vector<Message> received;
  // Runs for each message after it was recorded; its result is the procedure's.
  std::function<intptr_t(const Message&)> onMessage;

  std::vector<std::pair<uint16_t, uint16_t>> Commands() const {  // id, notification
    std::vector<std::pair<uint16_t, uint16_t>> commands;
    for (const Message& m : received) {
      if (m.id == kMsgCommand) commands.emplace_back(CommandId(m.wParam), CommandNotification(m.wParam));
    }
    return commands;
  }
  int Count(uint32_t id) const {
    int n = 0;
    for (const Message& m : received) n += m.id == id;
    return n;
  }
};

inline Recorder& TheRecorder() {
  static Recorder recorder;
  return recorder;
}

inline intptr_t RecordingProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  const Message m{window, message, wParam, lParam};
  TheRecorder().received.push_back(m);
  return TheRecorder().onMessage ? TheRecorder().onMessage(m) : intptr_t(1);
}

// Throws away whatever an earlier test left in the queue and starts a fresh record.
inline void ResetQueueAndRecorder() {
  Message message;
  while (PeekMessage(message)) {
  }
  TheRecorder() = Recorder{};
}

// A message that ends a wait in GetMessage if what the test waits for never comes.
inline constexpr uint32_t kMsgWatchdog = kMsgUser + 0x100;

// Arms a watchdog that posts kMsgWatchdog after a generous time, so that a broken wake-up
// fails the test instead of hanging it.
class Watchdog {
 public:
  Watchdog() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [] { Post({WindowHandle::None, kMsgWatchdog, 0, 0}); });
    timer_.start(30'000);
  }

 private:
  QTimer timer_;
};

// Runs the toolkit for a while without taking anything from our queue, then takes
// everything queued and counts the timer ticks for the window.
inline int TimerTicksQueuedWhileIdle(WindowHandle window, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  int ticks = 0;
  Message message;
  while (PeekMessage(message)) {
    ticks += message.target == window && message.id == kMsgTimer;
  }
  return ticks;
}

}  // namespace vornik::platform::testing
