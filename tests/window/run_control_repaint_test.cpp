// The robot panel shows the machine's outputs after a continuous run: repainted when the
// window system exposes the dialog (the stop's box closing over it), and during a run of
// waits through the spaced repaints of the dialog's own message loop. Named RunControl...
// so the thread-sanitizer run selects it (a worker runs the machine meanwhile).
#include <QCoreApplication>
#include <QExposeEvent>
#include <QRegion>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <thread>

#include "platform/dialog_manager.h"
#include "platform/internal/window_registry.h"
#include "platform/message_queue.h"
#include "platform/timers.h"
#include "window/main_dialog_fixture.h"

namespace vornik::testing {
namespace {

class RunControlRepaint : public MainDialogTest {
 protected:
  // The dialog's one-shot start-up repaint comes 250 ms after it opens; on a slow machine it
  // would come during the run and repaint the panel that the first case expects untouched.
  void SetUp() override {
    MainDialogTest::SetUp();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    platform::Message message;
    while (platform::HasTimer(dialog, kRepaintTimerId)) {
      ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the start-up repaint never came";
      ASSERT_TRUE(platform::GetMessage(message));
      platform::DispatchMessage(message);
    }
    platform::ProcessPendingMessages();
  }
  void Start() {
    platform::Post({dialog, platform::kMsgCommand, platform::MakeCommandParam(kIdStartPause, 0), 0});
    platform::Message message;
    do {
      ASSERT_TRUE(platform::GetMessage(message));
      platform::DispatchMessage(message);
    } while (message.id != platform::kMsgCommand);
  }
  // What the window system hands the dialog's window when a window over it goes away.
  void ExposeDialog() {
    QWindow* window = platform::internal::WidgetOf(dialog)->windowHandle();
    ASSERT_NE(window, nullptr);
    QExposeEvent expose(QRegion(0, 0, window->width(), window->height()));
    QCoreApplication::sendEvent(window, &expose);
  }
  bool PanelShows(const char* left, platform::Colour led, const char* right) {
    return Text(kIdLeftPower) == left && platform::GetControlFill(Control(kIdLedBox)) == led &&
           Text(kIdRightPower) == right;
  }
};

constexpr platform::Colour kBlack = platform::Rgb(0, 0, 0);
constexpr platform::Colour kRed = platform::Rgb(255, 0, 0);

// The stop does not repaint the panel; the box closing over the dialog does.
TEST_F(RunControlRepaint, ClosingTheStopBoxOverTheDialogShowsTheOutputs) {
  ASSERT_TRUE(Translate("  mtr 3 -2\n  ledon\n  err"));
  Start();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Context().workerActive.load()) {
    ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the worker never ended";
    std::this_thread::yield();
  }
  platform::ProcessPendingMessages();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].title, "エラー発生");
  EXPECT_TRUE(PanelShows("0", kBlack, "0"));

  ExposeDialog();
  platform::ProcessPendingMessages();
  EXPECT_TRUE(PanelShows("-2", kRed, "3"));
}

// A run of "wait 0" asks for repaints without pause; the dialog's loop, which spaces them,
// still brings the outputs to the panel.
TEST_F(RunControlRepaint, AWaitLoopShowsTheOutputsThroughTheDialogsLoop) {
  ASSERT_TRUE(Translate("  mtr 3 -2\n  ledon\ntop:\n  wait 0\n  jmp top"));
  Start();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  platform::Message message;
  while (!PanelShows("-2", kRed, "3")) {
    ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the panel never showed the outputs";
    ASSERT_TRUE(platform::GetMessage(message));
    platform::DispatchMessage(message);
  }
  Start();  // PAUSE
  EXPECT_FALSE(Context().workerActive.load());
}

}  // namespace
}  // namespace vornik::testing
