// Platform-internal: the clock that stands in for the vertical retrace where the display
// gives none (Xvfb, offscreen). Retraces fall on an absolute grid, origin + k * period,
// each computed from k rather than summed, so the grid never drifts. A flip waits for the
// first grid point after the moment it is called, as a real retrace would: a caller that
// comes late never gets frames in a burst, it simply meets the next boundary.
#pragma once

#include <time.h>

#include <cerrno>
#include <cmath>
#include <cstdint>

namespace vornik::platform::internal {

using Nanoseconds = int64_t;

// Now on the monotonic clock (the clock of std::chrono::steady_clock on Linux).
inline Nanoseconds MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return Nanoseconds(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The grid arithmetic alone, free of any clock, so that it can be checked exactly.
class FrameGrid {
 public:
  // A new period starts a new grid at the next call.
  void SetPeriod(double seconds) {
    periodSeconds_ = seconds;
    periodNs_ = seconds * 1e9;
    anchored_ = false;
  }
  double PeriodSeconds() const { return periodSeconds_; }

  // The first grid point strictly after now. The first call anchors the grid at now.
  Nanoseconds NextDeadline(Nanoseconds now) {
    if (!anchored_) {
      origin_ = now;
      anchored_ = true;
    }
    auto k = static_cast<int64_t>(std::floor(double(now - origin_) / periodNs_)) + 1;
    Nanoseconds deadline = PointAt(k);
    while (deadline <= now) {  // rounding at an exact boundary
      deadline = PointAt(++k);
    }
    return deadline;
  }

 private:
  Nanoseconds PointAt(int64_t k) const { return origin_ + std::llround(double(k) * periodNs_); }

  double periodSeconds_ = 1.0 / 60;
  double periodNs_ = 1e9 / 60;
  Nanoseconds origin_ = 0;
  bool anchored_ = false;
};

// Sleeps until the deadline on the monotonic clock: an absolute timed sleep to a little
// before it (a relative sleep would add its own lateness), then a short spin, because a
// sleeping thread wakes up to a few hundred microseconds late.
inline void WaitUntil(Nanoseconds deadline) {
  constexpr Nanoseconds kSpin = 1'000'000;
  const Nanoseconds wake = deadline - kSpin;
  if (wake > MonotonicNow()) {
    const timespec at{time_t(wake / 1'000'000'000), long(wake % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
  }
  while (MonotonicNow() < deadline) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
}

}  // namespace vornik::platform::internal
