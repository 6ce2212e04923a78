// The drawing surface of the transfer area: set up on one control, it draws only inside
// that control's client area. Flip shows what was drawn and returns at the next vertical
// retrace, so every flip lasts one display frame.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/window_handle.h"

namespace vornik::platform {

// Makes the control the surface's window (drawing in its client coordinates). Nothing
// runs and nothing is made for the flips yet: that waits for a transfer. Returns 0, or -1
// when the control does not exist.
int SurfaceSetUp(WindowHandle control);
bool SurfaceIsSetUp();

// A transfer brackets its flips with these (every begin with one end, whichever way the
// transfer ends; brackets may nest, the outermost ones count). Between them:
// - the refresh timer runs: about every 32 ms a kMsgTimer (wParam kSurfaceRefreshTimerId)
//   for the control is queued, so a loop waiting for a message wakes regularly;
// - the calling thread asks for real-time priority, so that a busy machine does not delay
//   its flips; where the system grants none it goes on as it is. The end gives it back.
// The first begin after the set-up also tries the display's real retrace (a GL window over
// the control); a later one reuses what that found.
void SurfaceBeginTransfer();
void SurfaceEndTransfer();
inline constexpr uintptr_t kSurfaceRefreshTimerId = 0xD1B0;

// A colour value of the surface's screen format.
uint32_t SurfaceColour(uint8_t red, uint8_t green, uint8_t blue);

// Draws a box covering x1 <= x < x2, y1 <= y < y2 (filled when fill is true, else its outline)
// into the back buffer. Returns 0, or -1 when the surface is not set up.
int SurfaceDrawBox(int x1, int y1, int x2, int y2, uint32_t colour, bool fill);

// Shows the back buffer and waits for the next vertical retrace. Returns 0, or -1 when
// the surface is not set up or its control is gone.
int SurfaceFlip();

// What a flip showed: when (steady clock, seconds) and the colour at the centre of the area.
struct FrameRecord {
  double seconds;
  uint32_t colour;
};
using FrameRecorder = std::function<void(const FrameRecord&)>;
// Tests attach a recorder to receive every flip; an empty function detaches it.
void SurfaceAttachRecorder(FrameRecorder recorder);

// The display period the flips keep to, in seconds, and whether flips wait for a real
// retrace (true) or keep to a clock grid at the screen's refresh rate (false).
double SurfaceFramePeriod();
bool SurfaceUsesRealRetrace();

// Test seam: flips keep to a clock grid of this period (seconds) instead of the screen's
// refresh; 0 goes back to the screen's rate.
void SurfaceSetFramePeriodForTesting(double seconds);

// Test seam: while set, the transfer's requests for real-time priority go to these instead
// of the system (raise at the outermost begin, drop at its end); empty functions go back to
// the system.
struct PriorityRequests {
  std::function<void()> raise;
  std::function<void()> drop;
};
void SurfaceSetPriorityRequestsForTesting(PriorityRequests requests);

}  // namespace vornik::platform
