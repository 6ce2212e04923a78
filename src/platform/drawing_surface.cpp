// The drawing surface of the transfer area, on Qt. Boxes are drawn into a back buffer;
// a flip copies it to the front image and shows it at the next retrace: a GL swap where
// the display gives a real retrace and the swap is measured to wait, otherwise the control
// paints the front image in place of its own look at the next point of the clock grid.
// What only a transfer needs (the refresh timer, the GL window, real-time priority) exists
// only from its begin; a session without a transfer never pays for it. Everything here runs
// on the UI thread.
#include "platform/drawing_surface.h"

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/internal/frame_pacer.h"
#include "platform/internal/gl_presenter.h"
#include "platform/internal/refresh_period.h"
#include "platform/internal/realtime_priority.h"
#include "platform/internal/window_registry.h"
#include "platform/timers.h"

namespace vornik::platform {
namespace {

// The refresh timer on the control during a transfer: its ticks end a wait for a message
// by themselves.
constexpr unsigned kRefreshTimerMs = 32;
// How long the first transfer (or flip) waits for the GL window to be exposed before the
// flips take the grid.
constexpr int kGlExposeWaitMs = 500;

// Paints the front image over the control once something has been flipped; before that
// the control keeps its own look (the transfer area's black).
class FrontPainter : public QObject {
 public:
  FrontPainter(QWidget* widget, const QImage* front) : QObject(widget), widget_(widget), front_(front) {}
  bool shown = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != widget_ || event->type() != QEvent::Paint || !shown) {
      return false;
    }
    QPainter painter(widget_);
    const QRect client = widget_->contentsRect();
    if (client.size() != front_->size()) {
      painter.fillRect(client, Qt::black);
    }
    painter.drawImage(client.topLeft(), *front_);
    return true;
  }

 private:
  QWidget* widget_;
  const QImage* front_;
};

struct Surface {
  WindowHandle control = WindowHandle::None;
  QPointer<QWidget> widget;
  QPointer<FrontPainter> painter;
  QPointer<internal::GlPresenter> presenter;  // the real retrace; owned by the control
  bool retraceTried = false;                  // since the set-up
  int transfers = 0;                          // open transfer brackets
  bool raised = false;                        // real-time priority asked for at the begin
  PriorityRequests priorityForTesting;
  QImage back;
  QImage front;
  internal::FrameGrid grid;
  double testPeriod = 0;  // seconds; 0 for the screen's rate
  FrameRecorder recorder;
};

Surface& TheSurface() {
  static Surface surface;
  return surface;
}

double CurrentPeriod(const Surface& s) {
  return s.testPeriod > 0 ? s.testPeriod : internal::RefreshPeriodSeconds(s.widget);
}

// The control still exists and is still the window it was (a destroyed control's widget
// may outlive its handle for a moment).
bool Live(const Surface& s) {
  return s.widget != nullptr && internal::WidgetOf(s.control) == s.widget;
}

QImage BlackImage(QSize size) {
  QImage image(size.expandedTo(QSize(0, 0)), QImage::Format_RGB32);
  image.fill(Qt::black);
  return image;
}

// Fills x1 <= x < x2, y1 <= y < y2, clipped to the image.
void FillPixels(QImage& image, int x1, int y1, int x2, int y2, QRgb pixel) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, image.width());
  y2 = std::min(y2, image.height());
  if (x1 >= x2 || y1 >= y2) {
    return;
  }
  for (int y = y1; y < y2; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::fill(line + x1, line + x2, pixel);
  }
}

void TearDown(Surface& s) {
  if (s.control != WindowHandle::None) {
    KillTimer(s.control, kSurfaceRefreshTimerId);
  }
  delete s.painter.data();  // also removes it as the control's event filter
  delete s.presenter.data();
  s.retraceTried = false;
  s.control = WindowHandle::None;
  s.widget = nullptr;
  s.back = QImage();
  s.front = QImage();
}

}  // namespace

int SurfaceSetUp(WindowHandle control) {
  QWidget* widget = internal::WidgetOf(control);
  if (widget == nullptr) {
    return -1;
  }
  Surface& s = TheSurface();
  TearDown(s);
  s.control = control;
  s.widget = widget;
  s.back = BlackImage(widget->contentsRect().size());
  s.front = s.back.copy();
  s.painter = new FrontPainter(widget, &s.front);
  widget->installEventFilter(s.painter);
  s.grid.SetPeriod(CurrentPeriod(s));
  // The timer goes with the control: no ticks for a window that is gone.
  QObject::connect(widget, &QObject::destroyed, [control] { KillTimer(control, kSurfaceRefreshTimerId); });
  return 0;
}

bool SurfaceIsSetUp() { return Live(TheSurface()); }

uint32_t SurfaceColour(uint8_t red, uint8_t green, uint8_t blue) {
  return (uint32_t(red) << 16) | (uint32_t(green) << 8) | uint32_t(blue);
}

int SurfaceDrawBox(int x1, int y1, int x2, int y2, uint32_t colour, bool fill) {
  Surface& s = TheSurface();
  if (!Live(s)) {
    return -1;
  }
  const QRgb pixel = 0xFF000000u | (colour & 0x00FFFFFFu);
  if (x1 >= x2 || y1 >= y2) {
    return 0;
  }
  if (fill) {
    FillPixels(s.back, x1, y1, x2, y2, pixel);
  } else {
    FillPixels(s.back, x1, y1, x2, y1 + 1, pixel);
    FillPixels(s.back, x1, y2 - 1, x2, y2, pixel);
    FillPixels(s.back, x1, y1, x1 + 1, y2, pixel);
    FillPixels(s.back, x2 - 1, y1, x2, y2, pixel);
  }
  return 0;
}

namespace {

// The GL window, made once per set-up and measured here, before the first frame, so that a
// probe that rejects it has taken it away again before anything is shown.
void TryRealRetrace(Surface& s) {
  if (s.retraceTried) {
    return;
  }
  s.retraceTried = true;
  QPointer<QWidget> screenOf(s.widget);
  s.presenter = internal::GlPresenter::TryCreate(s.widget, [screenOf] { return internal::RefreshPeriodSeconds(screenOf); });
  if (s.presenter != nullptr) {
    s.presenter->Settle(kGlExposeWaitMs);  // runs the toolkit's events: the control may go
  }
}

void RaisePriority(Surface& s) {
  if (s.priorityForTesting.raise) {
    s.priorityForTesting.raise();
  } else {
    internal::RaiseThreadToRealtime();
  }
}

void DropPriority(Surface& s) {
  if (s.priorityForTesting.drop) {
    s.priorityForTesting.drop();
  } else {
    internal::DropThreadRealtime();
  }
}

}  // namespace

// The GL context and its driver threads come before the real-time priority, so that none of
// them could start under it. Without a control there are no flips to keep in time.
void SurfaceBeginTransfer() {
  Surface& s = TheSurface();
  if (s.transfers++ > 0) {
    return;
  }
  if (Live(s)) {
    TryRealRetrace(s);
  }
  if (Live(s)) {
    SetTimer(s.control, kSurfaceRefreshTimerId, kRefreshTimerMs);
    RaisePriority(s);
    s.raised = true;
  }
}

void SurfaceEndTransfer() {
  Surface& s = TheSurface();
  if (s.transfers == 0 || --s.transfers > 0) {
    return;
  }
  if (s.control != WindowHandle::None) {
    KillTimer(s.control, kSurfaceRefreshTimerId);
  }
  if (s.raised) {
    s.raised = false;
    DropPriority(s);
  }
}

namespace {

// The front image becomes what the control shows (painted by it, or under the GL window,
// where it is what the control shows again if the window goes).
void CopyBackToFront(Surface& s) {
  if (s.back.isNull()) {
    s.front = QImage();
  } else if (s.front.size() == s.back.size()) {
    std::memcpy(s.front.bits(), s.back.constBits(), size_t(s.back.sizeInBytes()));
  } else {
    s.front = s.back.copy();
  }
  if (s.painter) {
    s.painter->shown = true;
  }
}

// Tells the recorder, if one is attached, what the flip showed and when it returned.
void Record(const Surface& s) {
  if (!s.recorder) {
    return;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  const uint32_t colour =
      s.front.isNull() ? 0 : uint32_t(s.front.pixel(s.front.width() / 2, s.front.height() / 2)) & 0x00FFFFFFu;
  const FrameRecorder recorder = s.recorder;  // it may detach itself
  recorder(FrameRecord{seconds, colour});
}

bool UsesRetrace(const Surface& s) {
  return s.presenter != nullptr && s.presenter->state() == internal::GlPresenter::State::Retrace;
}

}  // namespace

// Without a real retrace the frame becomes visible at the grid point: wait for it first,
// then show the frame. Showing first and waiting afterwards would let a frame that follows a pause (the
// message after an end marker) appear at once and stay up only for the rest of a period.
int SurfaceFlip() {
  Surface& s = TheSurface();
  if (!Live(s)) {
    return -1;
  }
  if (!s.retraceTried) {  // a flip outside a transfer
    TryRealRetrace(s);
    if (!Live(s)) {
      return -1;
    }
  }
  if (UsesRetrace(s)) {
    // The swap returns at the retrace at which the frame is shown.
    CopyBackToFront(s);
    if (s.presenter->Present(s.front)) {
      Record(s);
      return 0;
    }
    // The swap stopped waiting or failed: the window is gone, this frame keeps to the grid.
  }
  const double period = CurrentPeriod(s);
  if (period != s.grid.PeriodSeconds()) {
    s.grid.SetPeriod(period);
  }
  internal::WaitUntil(s.grid.NextDeadline(internal::MonotonicNow()));

  CopyBackToFront(s);
  s.widget->repaint();
  Record(s);
  return 0;
}

void SurfaceAttachRecorder(FrameRecorder recorder) { TheSurface().recorder = std::move(recorder); }

double SurfaceFramePeriod() { return CurrentPeriod(TheSurface()); }

bool SurfaceUsesRealRetrace() { return UsesRetrace(TheSurface()); }

void SurfaceSetFramePeriodForTesting(double seconds) { TheSurface().testPeriod = std::max(seconds, 0.0); }

void SurfaceSetPriorityRequestsForTesting(PriorityRequests requests) {
  TheSurface().priorityForTesting = std::move(requests);
}

}  // namespace vornik::platform
