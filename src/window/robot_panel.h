// The robot panel: motor powers and LED painted from the machine, SW/LEFT/RIGHT inputs.
#pragma once

#include <string>

#include "window/window_context.h"

namespace vornik {

// "0".."7", "---" for the hard stop 8, "-7".."-1" for 9..15.
std::string PowerText(uint8_t powerCode);
void PaintRobotPanel(WindowContext& context);
void ToggleSwitch(WindowContext& context);
void ToggleLeftObstacle(WindowContext& context);
void ToggleRightObstacle(WindowContext& context);
// The one-shot repaint timer: one repaint, then the timer is killed.
void OnRepaintTimer(WindowContext& context);

}  // namespace vornik
