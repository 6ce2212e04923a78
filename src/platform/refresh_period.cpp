// The display's refresh period, from the toolkit's screen.
#include "platform/internal/refresh_period.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vornik::platform::internal {
namespace {

// Used when there is no screen or its reported rate lies outside 20 to 1000 Hz, giving a period of
// 1/60 s.
constexpr double kDefaultRefreshHz = 60.0;

}  // namespace

double RefreshPeriodSeconds(const QWidget* widget) {
  const QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
  // No widget, or one with no screen, falls back to the primary screen.
  if (screen == nullptr) {
    screen = QGuiApplication::primaryScreen();
  }
  const double hz = screen != nullptr ? screen->refreshRate() : 0.0;
  // Example: 144 Hz gives about 0.00694 s, while 0 Hz or 5000 Hz gives 1/60 s.
  return 1.0 / (hz >= 20.0 && hz <= 1000.0 ? hz : kDefaultRefreshHz);
}

}  // namespace vornik::platform::internal
