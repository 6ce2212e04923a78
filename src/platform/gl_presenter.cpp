// The real vertical retrace of the drawing surface: a GL window over the control's client
// area. The image is shown as rectangles of one colour (scissored clears), which needs no
// shader, no texture and no GL object that would outlive the window: the surface draws
// only boxes, so an image is a handful of such rectangles.
#include "platform/internal/gl_presenter.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace vornik::platform::internal {
namespace {

// The probe: swaps of the widget's look; the first ones only fill the swap chain.
constexpr int kProbeSwaps = 12;
constexpr int kProbeWarmUp = 2;
// Swaps wait for the retrace when their mean interval is near the screen's period; one
// far below it returns at once, one far above it would drop frames.
constexpr double kProbeLeast = 0.6;
constexpr double kProbeMost = 1.5;
// While in use: this many swaps in a row returning within a quarter of a period mean the
// swap no longer waits (after a pause a single quick one is normal, the chain was empty).
constexpr double kQuickSwap = 0.25;
constexpr int kQuickSwapsToGiveUp = 4;

bool RealDisplay() {
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("xcb") || platform == QLatin1String("wayland");
}

// Pixel edge k of n image pixels on a target of size pixels.
int Edge(int k, int n, int size) { return int(std::lround(double(k) * size / n)); }

// Draws the image over the whole viewport: rows that are alike form a band, and each run of
// one colour in a band is one scissored clear. What the image does not cover stays black.
void DrawImage(QOpenGLFunctions& gl, const QImage& image, int width, int height) {
  gl.glViewport(0, 0, width, height);
  gl.glDisable(GL_SCISSOR_TEST);
  gl.glClearColor(0, 0, 0, 1);
  gl.glClear(GL_COLOR_BUFFER_BIT);
  const int w = image.width(), h = image.height();
  if (w <= 0 || h <= 0 || image.format() != QImage::Format_RGB32) {
    return;
  }
  gl.glEnable(GL_SCISSOR_TEST);
  const size_t lineBytes = size_t(w) * sizeof(QRgb);
  for (int y0 = 0; y0 < h;) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y0));
    int y1 = y0 + 1;
    while (y1 < h && std::memcmp(image.constScanLine(y1), line, lineBytes) == 0) {
      ++y1;
    }
    const int top = Edge(y0, h, height), bottom = Edge(y1, h, height);
    for (int x0 = 0; x0 < w;) {
      const QRgb pixel = line[x0] & 0x00FFFFFFu;
      int x1 = x0 + 1;
      while (x1 < w && (line[x1] & 0x00FFFFFFu) == pixel) {
        ++x1;
      }
      if (pixel != 0) {
        const int left = Edge(x0, w, width), right = Edge(x1, w, width);
        gl.glScissor(left, height - bottom, right - left, bottom - top);  // GL counts rows upwards
        gl.glClearColor(float(qRed(pixel)) / 255, float(qGreen(pixel)) / 255, float(qBlue(pixel)) / 255, 1);
        gl.glClear(GL_COLOR_BUFFER_BIT);
      }
      x0 = x1;
    }
    y0 = y1;
  }
  gl.glDisable(GL_SCISSOR_TEST);
}

}  // namespace

GlPresenter* GlPresenter::TryCreate(QWidget* widget, std::function<double()> period) {
  if (widget == nullptr || !RealDisplay()) {
    return nullptr;
  }
  auto* presenter = new GlPresenter(widget, std::move(period));
  if (presenter->state_ != State::Pending) {
    delete presenter;
    return nullptr;
  }
  return presenter;
}

GlPresenter::GlPresenter(QWidget* widget, std::function<double()> period)
    : QObject(widget), widget_(widget), period_(std::move(period)) {
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  format.setSwapInterval(1);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  context_ = new QOpenGLContext(this);
  context_->setFormat(format);
  if (!context_->create()) {
    Reject();
    return;
  }
  auto* window = new QWindow;
  window->setSurfaceType(QSurface::OpenGLSurface);
  window->setFormat(context_->format());
  window->setFlag(Qt::WindowTransparentForInput);
  window_ = window;
  // The container owns the window from here on.
  container_ = QWidget::createWindowContainer(window, widget);
  container_->setFocusPolicy(Qt::NoFocus);
  container_->setGeometry(widget->contentsRect());
  container_->show();
  window->installEventFilter(this);
}

GlPresenter::~GlPresenter() {
  if (context_ != nullptr) {
    context_->doneCurrent();
  }
  delete container_.data();
}

bool GlPresenter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed()) {
    if (state_ == State::Pending) {
      // Measured from the event loop, not inside the window's own event.
      QTimer::singleShot(0, this, [this] {
        if (state_ == State::Pending && window_ != nullptr && window_->isExposed()) {
          Probe();
        }
      });
    } else if (state_ == State::Retrace) {
      // The window's content is lost while it is covered. A failure here is left for the
      // next flip to find, which then gives up on the window outside this event.
      Swap(WidgetLook());
    }
  }
  return false;
}

QImage GlPresenter::WidgetLook() const {
  if (widget_ == nullptr) {
    return QImage();
  }
  const QRect client = widget_->contentsRect();
  QImage image(client.size().expandedTo(QSize(0, 0)), QImage::Format_RGB32);
  image.fill(Qt::black);
  if (!image.isNull()) {
    widget_->render(&image, QPoint(), QRegion(client), QWidget::DrawWindowBackground);
  }
  return image;
}

bool GlPresenter::Swap(const QImage& image) {
  if (window_ == nullptr || context_ == nullptr || widget_ == nullptr || !context_->makeCurrent(window_)) {
    return false;
  }
  if (container_ != nullptr && container_->geometry() != widget_->contentsRect()) {
    container_->setGeometry(widget_->contentsRect());
  }
  QOpenGLFunctions* gl = context_->functions();
  const qreal ratio = window_->devicePixelRatio();
  DrawImage(*gl, image, int(std::lround(window_->width() * ratio)), int(std::lround(window_->height() * ratio)));
  context_->swapBuffers(window_);
  gl->glFinish();  // some drivers queue the swap; this returns when it is done
  return true;
}

void GlPresenter::Probe() {
  const double period = period_();
  const QImage look = WidgetLook();
  Nanoseconds times[kProbeSwaps];
  for (Nanoseconds& time : times) {
    if (!Swap(look)) {
      Reject();
      return;
    }
    time = MonotonicNow();
  }
  const double mean =
      double(times[kProbeSwaps - 1] - times[kProbeWarmUp - 1]) / (kProbeSwaps - kProbeWarmUp) * 1e-9;
  if (mean < kProbeLeast * period || mean > kProbeMost * period) {
    Reject();
    return;
  }
  state_ = State::Retrace;
  lastSwap_ = times[kProbeSwaps - 1];
  quickSwaps_ = 0;
}

void GlPresenter::Settle(int timeoutMs) {
  if (state_ != State::Pending) {
    return;
  }
  const QPointer<GlPresenter> self(this);
  QElapsedTimer clock;
  clock.start();
  while (window_ != nullptr && !window_->isExposed() && clock.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (self == nullptr) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (state_ != State::Pending) {
    return;  // measured by the expose meanwhile
  }
  if (window_ != nullptr && window_->isExposed()) {
    Probe();
  } else {
    Reject();
  }
}

bool GlPresenter::Present(const QImage& image) {
  if (state_ != State::Retrace) {
    return false;
  }
  if (!Swap(image)) {
    Reject();
    return false;
  }
  const Nanoseconds now = MonotonicNow();
  quickSwaps_ = double(now - lastSwap_) * 1e-9 < kQuickSwap * period_() ? quickSwaps_ + 1 : 0;
  lastSwap_ = now;
  if (quickSwaps_ >= kQuickSwapsToGiveUp) {
    Reject();
    return false;
  }
  return true;
}

// Gives the client area back to the widget: the window goes at once, and the context with
// it. Never called from inside one of the window's own events.
void GlPresenter::Reject() {
  state_ = State::Rejected;
  if (context_ != nullptr) {
    context_->doneCurrent();
  }
  delete context_.data();
  delete container_.data();  // and the window it holds
}

}  // namespace vornik::platform::internal
