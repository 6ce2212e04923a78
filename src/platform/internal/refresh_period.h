// Platform-internal: the display's refresh period, which paces the transfer area's flips
// where no real retrace is measured and spaces the dialog's repaints.
#pragma once

class QWidget;

namespace vornik::platform::internal {

// One refresh period of the screen that shows the widget (the primary screen when the
// widget is null or on no screen), in seconds. A screen that reports no rate, or an
// implausible one, counts as 60 Hz. UI thread only.
double RefreshPeriodSeconds(const QWidget* widget);

}  // namespace vornik::platform::internal
