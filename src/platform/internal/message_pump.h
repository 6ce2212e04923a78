// Platform-internal: the parts of the message queue that only the layer itself uses.
#pragma once

#include "platform/window_handle.h"

namespace vornik::platform::internal {

// Appends the message unless one with the same target, id and wParam is already waiting
// in the queue (repaint requests and timer ticks do not pile up). Safe from any thread.
void PostCoalesced(const Message& message);

// The queue's link to the toolkit: while started, Post wakes a GetMessage that waits in
// the toolkit's event processing. Started and stopped by Application, on the UI thread.
void StartMessagePump();
void StopMessagePump();

// The shortest time between two paints of a window that GetMessage and PeekMessage keep
// (ProcessPendingMessages hands held paints out at once): negative for the display's
// refresh period (the default), 0 for none. For tests and benchmarks. UI thread only.
void SetPaintSpacingForTesting(double seconds);

}  // namespace vornik::platform::internal
