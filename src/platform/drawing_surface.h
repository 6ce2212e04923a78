// The drawing surface of the transfer area: set up on one control, it draws only inside
// that control's client area. Flip shows what was drawn and returns at the next vertical
// retrace, so every flip lasts one display frame.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/window_handle.h"

namespace vornik::platform {

// Makes the control the surface's window (drawing in its client coordinates) and starts
// the refresh timer: about every 32 ms a kMsgTimer for the control is queued, so a loop
// waiting for a message wakes regularly. Returns 0, or -1 when the control does not exist.
int SurfaceSetUp(WindowHandle control);
bool SurfaceIsSetUp();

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

}  // namespace vornik::platform
