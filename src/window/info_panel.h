// The information panel's view of the machine.
#pragma once

#include <string>

#include "window/window_context.h"

namespace vornik {

// The four-line text for the current machine state.
std::string FormatMachineState(const WindowContext& context);
void ShowMachineState(WindowContext& context);

}  // namespace vornik
