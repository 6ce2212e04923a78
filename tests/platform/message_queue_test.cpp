// The message queue: one message per GetMessage, wake-ups from other threads, coalesced
// repaint requests, and messages to windows that are gone.
#include "platform/message_queue.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/dialog_recorder.h"
#include "platform/internal/window_registry.h"

namespace vornik::platform {
namespace {

using testing::kMsgWatchdog;
using testing::TheRecorder;

class MessageQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the two windows are registered, so each test starts with an empty
    // queue and an empty record whatever an earlier test left behind.
    testing::ResetQueueAndRecorder();
    for (auto& widget : widgets) {
      widget = std::make_unique<QWidget>();
    }
    first = internal::RegisterWindow(widgets[0].get(), WindowHandle::None, 0, internal::WindowKind::Dialog,
                                     testing::RecordingProcedure);
    second = internal::RegisterWindow(widgets[1].get(), WindowHandle::None, 0, internal::WindowKind::Dialog,
                                      testing::RecordingProcedure);
  }
  void TearDown() override {
    internal::UnregisterWindow(first);
    internal::UnregisterWindow(second);
  }

  // Everything in the queue now, taken without dispatching.
  static std::vector<Message> TakeAll() {
    // Drains with PeekMessage until it reports nothing. Nothing is dispatched, so the recorder
    // stays untouched and the messages come back in queue order.
    std::vector<Message> taken;
    Message message;
    while (PeekMessage(message)) {
      taken.push_back(message);
    }
    return taken;
  }
  static int Paints(const std::vector<Message>& messages, WindowHandle window) {
    int paints = 0;
    // The comparison is a bool, so each matching paint adds exactly 1.
    for (const Message& m : messages) paints += m.target == window && m.id == kMsgPaint;
    return paints;
  }

  std::unique_ptr<QWidget> widgets[2];
  WindowHandle first = WindowHandle::None;
  WindowHandle second = WindowHandle::None;
};

TEST_F(MessageQueueTest, GetMessageTakesExactlyOneMessageInOrder) {
  // Posts wParam 1, 2, 3 with lParam 10, 20, 30. The first GetMessage must return n = 1 with
  // lParam 10, and the other two stay queued.
  for (uintptr_t n = 1; n <= 3; ++n) {
    Post({first, kMsgUser + 1, n, intptr_t(10 * n)});
  }
  Message message;
  ASSERT_TRUE(GetMessage(message));
  EXPECT_EQ(message.target, first);
  EXPECT_EQ(message.id, kMsgUser + 1);
  EXPECT_EQ(message.wParam, 1u);
  EXPECT_EQ(message.lParam, 10);
  EXPECT_TRUE(TheRecorder().received.empty());  // taking is not dispatching

  const std::vector<Message> rest = TakeAll();
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0].wParam, 2u);
  EXPECT_EQ(rest[1].wParam, 3u);
}

TEST_F(MessageQueueTest, GetMessageReportsTheQuit) {
  // The quit comes first, so GetMessage returns false for it but still fills in the message. The
  // user message stays queued behind it, and the next call returns true.
  Post({WindowHandle::None, kMsgQuit, 0, 0});
  Post({first, kMsgUser, 0, 0});
  Message message;
  EXPECT_FALSE(GetMessage(message));
  EXPECT_EQ(message.id, kMsgQuit);
  EXPECT_TRUE(GetMessage(message));
  EXPECT_EQ(message.id, kMsgUser);
}

TEST_F(MessageQueueTest, PostFromAnotherThreadWakesAWaitingGetMessage) {
  testing::Watchdog watchdog;
  std::thread poster([this] {
    // Late enough that the UI thread is most likely already waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Post({first, kMsgUser + 2, 42, 0});
  });
  Message message;
  ASSERT_TRUE(GetMessage(message));
  poster.join();
  EXPECT_EQ(message.id, kMsgUser + 2);
  EXPECT_EQ(message.wParam, 42u);
}

TEST_F(MessageQueueTest, DispatchHandsTheMessageToTheTargetsProcedure) {
  // The recorder's result becomes the dispatch result: wParam 6 gives 7.
  TheRecorder().onMessage = [](const Message& m) { return intptr_t(m.wParam + 1); };
  EXPECT_EQ(DispatchMessage({second, kMsgUser + 1, 6, 7}), 7);
  ASSERT_EQ(TheRecorder().received.size(), 1u);
  EXPECT_EQ(TheRecorder().received[0].target, second);
  EXPECT_EQ(TheRecorder().received[0].lParam, 7);

  // No procedure (a control, nothing at all): nothing is called and the result is 0.
  QWidget control(widgets[0].get());
  // Registered under `first` with id 5 and no procedure argument. Dispatching to it, or to
  // WindowHandle::None, returns 0 and records nothing.
  const WindowHandle handle = internal::RegisterWindow(&control, first, 5, internal::WindowKind::Static);
  EXPECT_EQ(DispatchMessage({handle, kMsgTimer, 1, 0}), 0);
  EXPECT_EQ(DispatchMessage({WindowHandle::None, kMsgUser, 0, 0}), 0);
  EXPECT_EQ(TheRecorder().received.size(), 1u);
}

TEST_F(MessageQueueTest, InvalidateQueuesOnePaintPerWindowUntilItIsTaken) {
  Invalidate(first);
  Post({first, kMsgUser, 0, 0});
  Invalidate(first);
  // Four requests go in but only three messages come out: one coalesced paint for `first`, the
  // user message, and a paint for `second`.
  Invalidate(second);
  std::vector<Message> taken = TakeAll();
  EXPECT_EQ(Paints(taken, first), 1);
  EXPECT_EQ(Paints(taken, second), 1);
  EXPECT_EQ(taken.size(), 3u);

  // Once the paint has been handled, a new request queues a new one.
  Invalidate(first);
  // ProcessPendingMessages dispatches the paint, so a later Invalidate queues a new one. The two
  // Invalidates after it coalesce again, so the paint count reaches 2, not 3.
  ProcessPendingMessages();
  EXPECT_EQ(TheRecorder().Count(kMsgPaint), 1);
  Invalidate(first);
  Invalidate(first);
  ProcessPendingMessages();
  EXPECT_EQ(TheRecorder().Count(kMsgPaint), 2);
}

TEST_F(MessageQueueTest, InvalidateFromOtherThreadsCoalesces) {
  std::vector<std::thread> threads;
  // Four threads each make 1000 requests and then post one user message to `second`. All threads
  // are joined before taking, so the queue holds 1 paint plus 4 user messages.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this] {
      for (int i = 0; i < 1000; ++i) {
        Invalidate(first);
      }
      Post({second, kMsgUser, 0, 0});
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::vector<Message> taken = TakeAll();
  EXPECT_EQ(Paints(taken, first), 1);
  EXPECT_EQ(taken.size(), 5u);  // the paint and each thread's own message
}

TEST_F(MessageQueueTest, MessagesToAWindowThatIsGoneAreDropped) {
  Post({first, kMsgUser, 1, 0});
  Invalidate(first);
  Post({second, kMsgUser, 2, 0});
  // Both the user message and the paint for `first` are already queued at this point. Only
  // `second`'s message, with wParam 2, reaches the recorder.
  internal::UnregisterWindow(first);
  ProcessPendingMessages();
  ASSERT_EQ(TheRecorder().received.size(), 1u);
  EXPECT_EQ(TheRecorder().received[0].target, second);

  // A deleted widget takes its handle with it.
  widgets[1].reset();
  EXPECT_EQ(internal::FindWindow(second), nullptr);
  EXPECT_EQ(DispatchMessage({second, kMsgUser, 3, 0}), 0);
  EXPECT_EQ(TheRecorder().received.size(), 1u);
}

TEST_F(MessageQueueTest, ProcessPendingMessagesAlsoRunsWhatTheDispatchPosts) {
  // Each message posts the next one, down to zero.
  TheRecorder().onMessage = [this](const Message& m) {
    if (m.wParam > 0) Post({first, kMsgUser, m.wParam - 1, 0});
    return intptr_t(1);
  };
  Post({first, kMsgUser, 3, 0});
  ProcessPendingMessages();
  ASSERT_EQ(TheRecorder().received.size(), 4u);
  EXPECT_EQ(TheRecorder().received.back().wParam, 0u);
  Message message;
  EXPECT_FALSE(PeekMessage(message));
}

// Uses no fixture and no procedure; only the registry is exercised.
TEST(WindowRegistryTest, HandlesAreNeverReusedAndChildrenGoWithTheirParent) {
  QWidget parentWidget;
  auto* childWidget = new QWidget(&parentWidget);
  const WindowHandle parent = internal::RegisterWindow(&parentWidget, WindowHandle::None, 0, internal::WindowKind::Dialog);
  const WindowHandle child = internal::RegisterWindow(childWidget, parent, 7, internal::WindowKind::Static);
  // The child is registered after the parent, so its handle compares greater.
  EXPECT_GT(uint32_t(child), uint32_t(parent));
  EXPECT_EQ(internal::HandleOf(childWidget), child);
  EXPECT_EQ(internal::DialogOf(child), parent);

  // Unregistering the parent also makes the child's handle unfindable, even though the child
  // widget itself still exists.
  internal::UnregisterWindow(parent);
  EXPECT_EQ(internal::FindWindow(parent), nullptr);
  EXPECT_EQ(internal::FindWindow(child), nullptr);

  // The same widget registered again gets a new handle; the old one stays dead.
  const WindowHandle again = internal::RegisterWindow(&parentWidget, WindowHandle::None, 0, internal::WindowKind::Dialog);
  EXPECT_GT(uint32_t(again), uint32_t(child));
  EXPECT_EQ(internal::FindWindow(parent), nullptr);
  internal::UnregisterWindow(again);
}

}  // namespace
}  // namespace vornik::platform
