// Platform-internal: the real vertical retrace of the drawing surface. A GL window with
// swap interval 1 covers the control's client area; a swap returns at the retrace. Tried
// only on a real display (X11, Wayland) and kept only when swaps are measured to wait:
// many drivers (software GL under Xvfb among them) return from a swap at once, and then
// the surface keeps to its clock grid instead.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>

#include "platform/internal/frame_pacer.h"

class QOpenGLContext;
class QWidget;
class QWindow;

namespace vornik::platform::internal {

class GlPresenter : public QObject {
 public:
  enum class State {
    Pending,   // set up, not yet measured: the window has not been exposed
    Retrace,   // swaps were measured to wait for the retrace
    Rejected,  // given up; the window and the context are gone
  };

  // A presenter over the widget's client area, owned by the widget, or nullptr where it is
  // not to be tried (not a real display) or the GL context cannot be made. period gives
  // the screen's refresh period in seconds.
  static GlPresenter* TryCreate(QWidget* widget, std::function<double()> period);
  ~GlPresenter() override;

  State state() const { return state_; }

  // Measures the swaps now if that has not been done: waits, processing the toolkit's
  // events, at most timeoutMs for the window to be exposed, and gives up if it is not.
  // The presenter may be destroyed meanwhile (its widget closed): callers hold a QPointer.
  void Settle(int timeoutMs);

  // Shows the image (the client area's pixels) and returns after the swap, at the retrace.
  // false when it could not, or when swaps have stopped waiting; the presenter is then
  // rejected and the caller falls back to the clock grid.
  bool Present(const QImage& image);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  GlPresenter(QWidget* widget, std::function<double()> period);
  // The widget's own look without the GL window: what it would show now.
  QImage WidgetLook() const;
  bool Swap(const QImage& image);
  void Probe();
  void Reject();

  QPointer<QWidget> widget_;
  QPointer<QWidget> container_;
  QPointer<QWindow> window_;
  QPointer<QOpenGLContext> context_;
  std::function<double()> period_;
  State state_ = State::Pending;
  Nanoseconds lastSwap_ = 0;
  int quickSwaps_ = 0;  // consecutive swaps that returned far sooner than a period
};

}  // namespace vornik::platform::internal
