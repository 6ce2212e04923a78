// The drawing surface: boxes drawn only inside the control, what a flip shows, the frame
// recorder, what a transfer's begin and end switch on and off (the refresh timer, the
// request for real-time priority), and the clock grid that paces flips without a real retrace.
#include "platform/drawing_surface.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/dialog_recorder.h"
#include "platform/internal/frame_pacer.h"
#include "platform/internal/window_registry.h"
#include "platform/message_queue.h"
#include "platform/timers.h"

namespace vornik::platform {
namespace {

using internal::FrameGrid;
using internal::Nanoseconds;

// --- The clock grid ---------------------------------------------------------------

TEST(FrameGridTest, OnTimeCallersMeetConsecutivePointsAndTheGridNeverDrifts) {
  FrameGrid grid;
  grid.SetPeriod(1.0 / 60);
  const Nanoseconds origin = 7'000'000'000;
  Nanoseconds deadline = grid.NextDeadline(origin);
  // An hour of frames, each flip called 0.4 ms after the previous one returned.
  for (int k = 2; k <= 216'000; ++k) {
    const Nanoseconds next = grid.NextDeadline(deadline + 400'000);
    const Nanoseconds interval = next - deadline;
    ASSERT_TRUE(interval == 16'666'666 || interval == 16'666'667) << "frame " << k << ": " << interval;
    deadline = next;
  }
  EXPECT_EQ(deadline, origin + Nanoseconds(3600) * 1'000'000'000);
}

TEST(FrameGridTest, ALateCallerMeetsTheNextBoundaryOfTheSameGrid) {
  constexpr Nanoseconds kPeriod = 10'000'000;
  constexpr Nanoseconds kOrigin = 1'000'000'000;
  struct Case {
    Nanoseconds callAt;  // after the origin
    Nanoseconds deadline;
  };
  const Case cases[] = {
      {kPeriod * 5 + 3'000'000, kPeriod * 6},   // 0.3 of a period after a deadline
      {kPeriod * 6, kPeriod * 7},               // exactly on a boundary: the next one
      {kPeriod * 6 + 5'000'000, kPeriod * 7},   // 1.5 periods after the previous deadline
      {kPeriod * 15 + 2'000'000, kPeriod * 16}, // after a long wait for a message
      {kPeriod * 15 + 9'999'999, kPeriod * 16},
  };
  for (const Case& c : cases) {
    FrameGrid grid;
    grid.SetPeriod(0.010);
    ASSERT_EQ(grid.NextDeadline(kOrigin), kOrigin + kPeriod);
    const Nanoseconds deadline = grid.NextDeadline(kOrigin + c.callAt);
    EXPECT_EQ(deadline - kOrigin, c.deadline) << "call at " << c.callAt;
    // In phase afterwards, one period per on-time call: no burst of catch-up frames.
    EXPECT_EQ(grid.NextDeadline(deadline + 100'000), deadline + kPeriod);
  }
}

TEST(FrameGridTest, ANewPeriodStartsANewGridAtTheNextCall) {
  FrameGrid grid;
  grid.SetPeriod(1.0 / 60);
  const Nanoseconds first = grid.NextDeadline(0);
  grid.SetPeriod(0.001);
  EXPECT_EQ(grid.NextDeadline(first + 123'456), first + 123'456 + 1'000'000);
}

TEST(FrameGridTest, WaitUntilReturnsNoEarlierThanTheDeadline) {
  for (const Nanoseconds ahead : {Nanoseconds(-1'000'000), Nanoseconds(200'000), Nanoseconds(3'000'000)}) {
    const Nanoseconds deadline = internal::MonotonicNow() + ahead;
    internal::WaitUntil(deadline);
    EXPECT_GE(internal::MonotonicNow(), deadline) << ahead;
  }
}

// --- The surface on a control -----------------------------------------------------

TEST(DrawingSurfaceTest, NothingIsDrawnWithoutAControl) {
  EXPECT_EQ(SurfaceSetUp(WindowHandle(0xFFFFFF)), -1);
  EXPECT_FALSE(SurfaceIsSetUp());
  EXPECT_EQ(SurfaceDrawBox(0, 0, 10, 10, SurfaceColour(255, 255, 255), true), -1);
  EXPECT_EQ(SurfaceFlip(), -1);
}

const QColor kAreaLook(0, 0, 128);     // the control's own look before any flip
const QColor kParentLook(0, 128, 0);   // the window around the control

class SurfaceOnControlTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 60, kHeight = 40;
  const QRect kAreaGeometry{20, 10, kWidth, kHeight};

  void SetUp() override {
    parent = std::make_unique<QWidget>();
    parent->resize(120, 100);
    Fill(parent.get(), kParentLook);
    area = new QWidget(parent.get());
    area->setGeometry(kAreaGeometry);
    Fill(area, kAreaLook);
    parent->show();
    control = internal::RegisterWindow(area, WindowHandle::None, 4017, internal::WindowKind::Static);
    SurfaceSetFramePeriodForTesting(0.001);
    ASSERT_EQ(SurfaceSetUp(control), 0);
    SurfaceAttachRecorder([this](const FrameRecord& frame) { frames.push_back(frame); });
    SurfaceSetPriorityRequestsForTesting({[this] { priority.push_back("raise"); }, [this] { priority.push_back("drop"); }});
  }
  void TearDown() override {
    SurfaceSetPriorityRequestsForTesting({});
    SurfaceAttachRecorder({});
    internal::UnregisterWindow(control);
  }

  static void Fill(QWidget* widget, QColor colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
  }
  // What the control and the window around it show now.
  QImage AreaImage() { return area->grab().toImage(); }
  QImage ParentImage() { return parent->grab().toImage(); }

  // Every pixel of the window outside the control still shows the window's own look.
  void ExpectNothingOutsideTheControl() {
    const QImage image = ParentImage();
    int touched = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (!kAreaGeometry.contains(x, y) && image.pixelColor(x, y) != kParentLook) {
          ++touched;
        }
      }
    }
    EXPECT_EQ(touched, 0);
  }

  std::unique_ptr<QWidget> parent;
  QWidget* area = nullptr;
  WindowHandle control = WindowHandle::None;
  std::vector<FrameRecord> frames;
  std::vector<std::string> priority;  // the requests for real-time priority, in order
};

TEST_F(SurfaceOnControlTest, BoxesCoverTheirHalfOpenRectangleAndStayInsideTheControl) {
  struct Case {
    int x1, y1, x2, y2;
    bool fill;
  };
  const Case cases[] = {
      {10, 5, 20, 15, true},
      {1, 1, kWidth - 1, kHeight - 1, true},  // all but a one-pixel frame
      {-5, -7, 8, 6, true},                    // beyond the top left
      {50, 30, 500, 400, true},                // beyond the bottom right
      {-100, -100, 500, 500, true},            // beyond every side
      {15, 15, 15, 25, true},                  // empty
      {30, 20, 10, 25, true},                  // inverted: empty
      {5, 5, 25, 20, false},                   // outline only
      {-3, 10, 70, 30, false},                 // outline beyond the sides
  };
  const QColor white(255, 255, 255), black(0, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " fill " << c.fill);
    ASSERT_EQ(SurfaceDrawBox(0, 0, kWidth, kHeight, SurfaceColour(0, 0, 0), true), 0);
    ASSERT_EQ(SurfaceDrawBox(c.x1, c.y1, c.x2, c.y2, SurfaceColour(255, 255, 255), c.fill), 0);
    ASSERT_EQ(SurfaceFlip(), 0);
    const QImage image = AreaImage();
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool inside = c.x1 <= x && x < c.x2 && c.y1 <= y && y < c.y2;
        const bool edge = x == c.x1 || x == c.x2 - 1 || y == c.y1 || y == c.y2 - 1;
        const bool painted = inside && (c.fill || edge);
        wrong += image.pixelColor(x, y) != (painted ? white : black);
      }
    }
    EXPECT_EQ(wrong, 0);
    ExpectNothingOutsideTheControl();
  }
}

TEST_F(SurfaceOnControlTest, TheControlKeepsItsOwnLookUntilTheFirstFlip) {
  ASSERT_EQ(SurfaceDrawBox(1, 1, kWidth - 1, kHeight - 1, SurfaceColour(255, 255, 255), true), 0);
  QImage image = AreaImage();
  EXPECT_EQ(image.pixelColor(0, 0), kAreaLook);
  EXPECT_EQ(image.pixelColor(kWidth / 2, kHeight / 2), kAreaLook);

  ASSERT_EQ(SurfaceFlip(), 0);
  image = AreaImage();
  EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 0));  // the frame that no box covered
  EXPECT_EQ(image.pixelColor(kWidth / 2, kHeight / 2), QColor(255, 255, 255));
}

TEST_F(SurfaceOnControlTest, TheRecorderGetsEveryFlipWithTheColourShownInOrder) {
  const int colours[][3] = {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 255, 0},
                            {0, 0, 255},     {18, 52, 86}, {0, 0, 0}, {0, 0, 0}};
  for (const auto& rgb : colours) {
    const uint32_t colour = SurfaceColour(uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2]));
    ASSERT_EQ(SurfaceDrawBox(0, 0, kWidth, kHeight, colour, true), 0);
    ASSERT_EQ(SurfaceFlip(), 0);
    EXPECT_EQ(AreaImage().pixelColor(kWidth / 2, kHeight / 2), QColor(rgb[0], rgb[1], rgb[2]));
  }
  ASSERT_EQ(frames.size(), std::size(colours));
  for (size_t i = 0; i < frames.size(); ++i) {
    const auto& rgb = colours[i];
    EXPECT_EQ(frames[i].colour, SurfaceColour(uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2]))) << i;
    if (i > 0) {
      EXPECT_GT(frames[i].seconds, frames[i - 1].seconds) << "every flip waits for a later retrace";
    }
  }
  EXPECT_NE(SurfaceColour(255, 0, 0), SurfaceColour(0, 0, 255));
}

TEST_F(SurfaceOnControlTest, WithoutARealDisplayFlipsKeepToTheClockGridAndTheControlPaintsThem) {
  // No GL window is put over the control where the toolkit has no real display.
  EXPECT_FALSE(SurfaceUsesRealRetrace());
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(SurfaceDrawBox(1, 1, kWidth - 1, kHeight - 1, SurfaceColour(255, 255, 255), true), 0);
    ASSERT_EQ(SurfaceFlip(), 0);
  }
  EXPECT_FALSE(SurfaceUsesRealRetrace());
  EXPECT_TRUE(area->findChildren<QWidget*>().isEmpty());
  EXPECT_DOUBLE_EQ(SurfaceFramePeriod(), 0.001);
  EXPECT_EQ(AreaImage().pixelColor(kWidth / 2, kHeight / 2), QColor(255, 255, 255));
  EXPECT_EQ(frames.size(), 3u);
}

TEST_F(SurfaceOnControlTest, NothingIsDrawnOnceTheControlIsGone) {
  for (const bool deleteWidget : {false, true}) {
    SCOPED_TRACE(deleteWidget ? "widget deleted" : "handle unregistered, widget still there");
    if (deleteWidget) {
      ASSERT_EQ(SurfaceSetUp(control), 0);
      delete area;
      area = nullptr;
    } else {
      internal::UnregisterWindow(control);
    }
    EXPECT_FALSE(SurfaceIsSetUp());
    EXPECT_EQ(SurfaceDrawBox(0, 0, 10, 10, SurfaceColour(255, 255, 255), true), -1);
    EXPECT_EQ(SurfaceFlip(), -1);
    EXPECT_TRUE(frames.empty());
    if (!deleteWidget) {
      control = internal::RegisterWindow(area, WindowHandle::None, 4017, internal::WindowKind::Static);
    }
  }
}

TEST_F(SurfaceOnControlTest, TheRefreshTimerAndThePriorityRunOnlyFromTheBeginToTheEndOfATransfer) {
  using Requests = std::vector<std::string>;
  const auto timerRuns = [this] { return HasTimer(control, kSurfaceRefreshTimerId); };
  EXPECT_FALSE(timerRuns()) << "the set-up starts nothing";
  EXPECT_EQ(testing::TimerTicksQueuedWhileIdle(control, 100), 0);

  SurfaceBeginTransfer();
  EXPECT_TRUE(timerRuns());
  EXPECT_EQ(priority, Requests{"raise"});
  // A transfer begun inside another (a nested message loop) changes nothing until the outer one ends.
  SurfaceBeginTransfer();
  SurfaceEndTransfer();
  EXPECT_TRUE(timerRuns());
  EXPECT_EQ(priority, Requests{"raise"});

  SurfaceEndTransfer();
  EXPECT_FALSE(timerRuns());
  EXPECT_EQ(priority, (Requests{"raise", "drop"}));
  EXPECT_EQ(testing::TimerTicksQueuedWhileIdle(control, 100), 0) << "idle again: no ticks";
  SurfaceEndTransfer();  // an end without a begin
  EXPECT_EQ(priority.size(), 2u);

  // The next transfer asks again.
  SurfaceBeginTransfer();
  SurfaceEndTransfer();
  EXPECT_EQ(priority, (Requests{"raise", "drop", "raise", "drop"}));
}

TEST_F(SurfaceOnControlTest, TheRefreshTimerWakesAWaitingLoopAndNeverPilesUp) {
  SurfaceBeginTransfer();
  // Nothing else is posted: the wait for a message ends with a tick for the control.
  Message message;
  for (int taken = 0; taken < 50; ++taken) {
    ASSERT_TRUE(GetMessage(message));
    if (message.target == control && message.id == kMsgTimer) {
      break;
    }
  }
  EXPECT_EQ(message.target, control);
  EXPECT_EQ(message.id, kMsgTimer);

  // About a dozen periods without taking a message: one tick queued, not a dozen.
  EXPECT_EQ(testing::TimerTicksQueuedWhileIdle(control, 400), 1);

  // The timer goes with the control; the priority goes at the end all the same.
  delete area;
  area = nullptr;
  testing::TimerTicksQueuedWhileIdle(control, 0);
  EXPECT_EQ(testing::TimerTicksQueuedWhileIdle(control, 200), 0);
  SurfaceEndTransfer();
  EXPECT_EQ(priority, (std::vector<std::string>{"raise", "drop"}));
}

}  // namespace
}  // namespace vornik::platform
