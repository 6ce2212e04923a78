// Platform-internal: what the rest of the layer needs of the timers beyond timers.h.
#pragma once

#include "platform/window_handle.h"

namespace vornik::platform::internal {

// Stops every timer of the window (it is being destroyed). UI thread only.
void KillWindowTimers(WindowHandle window);
// Stops and frees every timer (the application is going away). UI thread only.
void KillAllTimers();

}  // namespace vornik::platform::internal
