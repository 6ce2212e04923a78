// Repaints that the window system asks of a dialog: an expose, a resize or a restore from
// minimised queues the dialog's paint message as an invalidation does, coalesced with one
// already queued; the dialog's own painting queues nothing, so an idle dialog stays quiet.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QExposeEvent>
#include <QRegion>
#include <QWidget>
#include <QWindow>

#include <array>
#include <string>

#include "platform/dialog_manager.h"
#include "platform/dialog_recorder.h"
#include "platform/internal/window_registry.h"
#include "platform/message_queue.h"

namespace vornik::platform {
namespace {

using namespace vornik::style;
using testing::TheRecorder;

constexpr std::array<ControlTemplate, 2> kControls = {{
    {201, ControlClass::Static, "0", kChild | kVisible | kBorder | kGroup | kStaticCenter, 10, 10, 25, 14},
    {202, ControlClass::Static, " ", kChild | kVisible | kBorder | kGroup | kStaticCenter, 40, 10, 25, 14},
}};
constexpr DialogTemplate kTemplate = {
    "EXPOSEDLG", kPopup | kCaption | kSysMenu | kModalFrame | kSetFont, 0, 0, 120, 60,
    "expose", "ＭＳ Ｐゴシック", 9, kControls,
};

class DialogExposeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ResetQueueAndRecorder();
    dialog = CreateDialogFromTemplate(kTemplate, testing::RecordingProcedure, 0);
    ASSERT_TRUE(IsWindow(dialog));
    SetWindowPos(dialog, 0, 0, 200, 120, true);
    ProcessPendingMessages();
    ASSERT_EQ(TheRecorder().Count(kMsgPaint), 1);  // the first show
    window = internal::WidgetOf(dialog)->windowHandle();
    ASSERT_NE(window, nullptr);
    TheRecorder().received.clear();
  }
  void TearDown() override { DestroyWindow(dialog); }

  // What the window system hands the dialog's window when part of it comes into sight.
  void Expose() {
    QExposeEvent expose(QRegion(0, 0, 50, 30));
    QCoreApplication::sendEvent(window, &expose);
  }
  int PaintsAfterProcessing() {
    ProcessPendingMessages();
    const int paints = TheRecorder().Count(kMsgPaint);
    TheRecorder().received.clear();
    return paints;
  }

  WindowHandle dialog = WindowHandle::None;
  QWindow* window = nullptr;
};

TEST_F(DialogExposeTest, AnExposeQueuesOnePaintCoalescedWithAPendingOne) {
  Expose();
  EXPECT_EQ(PaintsAfterProcessing(), 1);

  Expose();
  Expose();
  EXPECT_EQ(PaintsAfterProcessing(), 1);

  Invalidate(dialog);
  Expose();
  EXPECT_EQ(PaintsAfterProcessing(), 1);
}

// Coming back from minimised and a new size are repaints asked by the window system too;
// going minimised is not.
TEST_F(DialogExposeTest, RestoreAndResizeQueueAPaint) {
  QWidget* widget = internal::WidgetOf(dialog);
  widget->showMinimized();
  EXPECT_EQ(PaintsAfterProcessing(), 0);
  widget->showNormal();
  EXPECT_EQ(PaintsAfterProcessing(), 1);

  const Rect frame = GetWindowRect(dialog);
  SetWindowPos(dialog, frame.left, frame.top, frame.Width() + 40, frame.Height() + 20, false);
  EXPECT_EQ(PaintsAfterProcessing(), 1);
}

// The paint's handling changes the controls' texts and leaves the dialog's own painting to
// follow, as the robot panel's does: none of that comes back as a paint message.
TEST_F(DialogExposeTest, PaintingQueuesNoFurtherPaint) {
  int painted = 0;
  TheRecorder().onMessage = [&](const Message& m) -> intptr_t {
    if (m.id != kMsgPaint) return 1;
    ++painted;
    SetWindowText(GetDlgItem(dialog, 201), std::to_string(painted));
    FillControl(GetDlgItem(dialog, 202), Brush{painted % 2 != 0 ? Rgb(255, 0, 0) : Rgb(0, 0, 0)});
    return 0;
  };
  Expose();
  EXPECT_EQ(PaintsAfterProcessing(), 1);
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 200) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  EXPECT_EQ(PaintsAfterProcessing(), 0);
  EXPECT_EQ(GetWindowText(GetDlgItem(dialog, 201)), "1");
}

}  // namespace
}  // namespace vornik::platform
