// Platform-internal: a probe for the start-up benchmark. With VORNIK_REPORT_FIRST_PAINT set
// in the environment, the time at which the first top-level window has been painted is
// written to stderr as "first-paint <seconds since the epoch>"; nothing else changes. The
// benchmark's minimal dialog uses the same probe, so both are measured alike.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace vornik::platform::internal {

class FirstPaintReport : public QObject {
 public:
  // Installs the probe on the application object when the environment asks for it.
  static void InstallIfAsked() {
    QCoreApplication* application = QCoreApplication::instance();
    if (application != nullptr && std::getenv("VORNIK_REPORT_FIRST_PAINT") != nullptr) {
      application->installEventFilter(new FirstPaintReport(application));
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
      QCoreApplication::instance()->removeEventFilter(this);
      // The paint and its flush to the screen end before the event loop runs this.
      QTimer::singleShot(0, this, [this] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::fprintf(stderr, "first-paint %lld.%06ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec / 1000);
        std::fflush(stderr);
        deleteLater();
      });
    }
    return false;
  }

 private:
  explicit FirstPaintReport(QObject* parent) : QObject(parent) {}
};

}  // namespace vornik::platform::internal
