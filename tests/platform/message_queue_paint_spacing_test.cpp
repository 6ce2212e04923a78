// A window's paints are taken at most once per display refresh: a paint asked for sooner
// waits, still coalescing, while other messages pass it, and GetMessage hands it out at
// the period's end; ProcessPendingMessages hands it out at once.
#include <gtest/gtest.h>

#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/dialog_recorder.h"
#include "platform/internal/message_pump.h"
#include "platform/internal/refresh_period.h"
#include "platform/internal/window_registry.h"
#include "platform/message_queue.h"

namespace vornik::platform {
namespace {

using testing::kMsgWatchdog;
using testing::TheRecorder;
using Clock = std::chrono::steady_clock;

class MessageQueuePaintSpacing : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ResetQueueAndRecorder();
    for (auto& widget : widgets) widget = std::make_unique<QWidget>();
    first = internal::RegisterWindow(widgets[0].get(), WindowHandle::None, 0, internal::WindowKind::Dialog,
                                     testing::RecordingProcedure);
    second = internal::RegisterWindow(widgets[1].get(), WindowHandle::None, 0, internal::WindowKind::Dialog,
                                      testing::RecordingProcedure);
  }
  void TearDown() override {
    internal::SetPaintSpacingForTesting(-1);
    internal::UnregisterWindow(first);
    internal::UnregisterWindow(second);
  }

  // Takes the first paint of `window`, which is due at once.
  void TakeFirstPaint(WindowHandle window) {
    Invalidate(window);
    Message message;
    ASSERT_TRUE(PeekMessage(message));
    ASSERT_EQ(message.id, kMsgPaint);
    ASSERT_EQ(message.target, window);
  }

  std::unique_ptr<QWidget> widgets[2];
  WindowHandle first = WindowHandle::None;
  WindowHandle second = WindowHandle::None;
};

TEST_F(MessageQueuePaintSpacing, AHeldPaintLetsOtherMessagesPassAndStillCoalesces) {
  internal::SetPaintSpacingForTesting(3600);  // nothing falls due during the test
  TakeFirstPaint(first);

  Invalidate(first);
  Post({first, kMsgUser, 1, 0});
  Invalidate(first);
  Invalidate(second);  // another window's first paint is due at once
  Message message;
  ASSERT_TRUE(PeekMessage(message));
  EXPECT_EQ(message.id, kMsgUser);
  ASSERT_TRUE(PeekMessage(message));
  EXPECT_EQ(message.id, kMsgPaint);
  EXPECT_EQ(message.target, second);
  EXPECT_FALSE(PeekMessage(message));

  // Handed out at once by ProcessPendingMessages: one paint for the three requests.
  Invalidate(first);
  ProcessPendingMessages();
  ASSERT_EQ(TheRecorder().received.size(), 1u);
  EXPECT_EQ(TheRecorder().received[0].id, kMsgPaint);
  EXPECT_EQ(TheRecorder().received[0].target, first);

  // Without spacing a paint is due as soon as it is asked for.
  internal::SetPaintSpacingForTesting(0);
  Invalidate(first);
  ASSERT_TRUE(PeekMessage(message));
  EXPECT_EQ(message.id, kMsgPaint);
}

// GetMessage waits for the held paint when nothing else comes, and not shorter than the
// spacing: by default one refresh period of the display.
TEST_F(MessageQueuePaintSpacing, GetMessageHandsOutAHeldPaintAtThePeriodsEnd) {
  testing::Watchdog watchdog;
  for (const double spacing : {-1.0, 0.05}) {
    SCOPED_TRACE(spacing);
    internal::SetPaintSpacingForTesting(spacing);
    const double seconds = spacing < 0 ? internal::RefreshPeriodSeconds(widgets[0].get()) : spacing;
    Invalidate(first);
    Message message;
    ASSERT_TRUE(GetMessage(message));
    ASSERT_EQ(message.id, kMsgPaint);
    const Clock::time_point taken = Clock::now();

    Invalidate(first);
    ASSERT_TRUE(GetMessage(message));
    EXPECT_EQ(message.id, kMsgPaint);
    EXPECT_EQ(message.target, first);
    EXPECT_GE(Clock::now() - taken, std::chrono::duration<double>(seconds));
    // Let the next round's first paint be due at once again.
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
}

// A worker asks for repaints as fast as it can while the UI thread takes its messages: the
// paints come spaced, and the last one comes after the worker's last request, so the
// window shows the final state.
TEST_F(MessageQueuePaintSpacing, RepaintsFromAWorkerEndWithOneAfterTheLastRequest) {
  testing::Watchdog watchdog;
  constexpr int kRequests = 20000;
  std::atomic<int> state{0};
  std::thread worker([&] {
    for (int i = 1; i <= kRequests; ++i) {
      state.store(i);
      Invalidate(first);
    }
    Post({second, kMsgUser, 0, 0});
  });
  int paints = 0;
  int shown = 0;
  bool workerDone = false;
  Message message;
  while (shown != kRequests || !workerDone) {
    ASSERT_TRUE(GetMessage(message));
    ASSERT_NE(message.id, kMsgWatchdog) << "the last state was never painted";
    if (message.id == kMsgPaint) {
      ++paints;
      shown = state.load();
    } else if (message.id == kMsgUser) {
      workerDone = true;
    }
  }
  worker.join();
  EXPECT_LT(paints, kRequests);
}

}  // namespace
}  // namespace vornik::platform
