// Timers by window and id: each tick queues one kMsgTimer (wParam = id) for that window.
#pragma once

#include <cstdint>

#include "platform/window_handle.h"

namespace vornik::platform {

// Starts or restarts the timer. Ticks do not pile up: while one tick is queued,
// further ones are dropped.
void SetTimer(WindowHandle window, uintptr_t id, unsigned milliseconds);
void KillTimer(WindowHandle window, uintptr_t id);
bool HasTimer(WindowHandle window, uintptr_t id);

}  // namespace vornik::platform
