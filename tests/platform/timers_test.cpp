// Timers: ticks arrive as messages for their window, never pile up, and end when killed
// or when the window goes.
#include "platform/timers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <memory>

#include "platform/dialog_recorder.h"
#include "platform/internal/window_registry.h"
#include "platform/message_queue.h"

namespace vornik::platform {
namespace {

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ResetQueueAndRecorder();
    widget = std::make_unique<QWidget>();
    window = internal::RegisterWindow(widget.get(), WindowHandle::None, 0, internal::WindowKind::Dialog,
                                      testing::RecordingProcedure);
  }
  void TearDown() override {
    KillTimer(window, kId);
    internal::UnregisterWindow(window);
  }

  static constexpr uintptr_t kId = 3001;
  std::unique_ptr<QWidget> widget;
  WindowHandle window = WindowHandle::None;
};

TEST_F(TimerTest, TicksArriveForTheWindowAndDoNotPileUp) {
  SetTimer(window, kId, 10);
  EXPECT_TRUE(HasTimer(window, kId));
  EXPECT_FALSE(HasTimer(window, kId + 1));

  testing::Watchdog watchdog;
  Message message;
  ASSERT_TRUE(GetMessage(message));
  EXPECT_EQ(message.target, window);
  EXPECT_EQ(message.id, kMsgTimer);
  EXPECT_EQ(message.wParam, kId);
  DispatchMessage(message);
  EXPECT_EQ(testing::TheRecorder().Count(kMsgTimer), 1);

  // Many periods without taking anything: one tick waits, not many.
  EXPECT_EQ(testing::TimerTicksQueuedWhileIdle(window, 200), 1);
}

TEST_F(TimerTest, NoTickAfterKillOrOnceTheWindowIsGone) {
  SetTimer(window, kId, 10);
  KillTimer(window, kId);
  EXPECT_FALSE(HasTimer(window, kId));
  EXPECT_EQ(testing::TimerTicksQueuedWhileIdle(window, 100), 0);

  SetTimer(window, kId, 10);
  widget.reset();
  EXPECT_FALSE(HasTimer(window, kId));
  EXPECT_EQ(testing::TimerTicksQueuedWhileIdle(window, 100), 0);

  SetTimer(window, kId, 10);  // on a window that no longer exists
  EXPECT_FALSE(HasTimer(window, kId));
}

}  // namespace
}  // namespace vornik::platform
