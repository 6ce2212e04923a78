// The optical transfer: start/stop and the flashing loop.
#pragma once

#include "window/window_context.h"

namespace vornik {

void ToggleTransfer(WindowContext& context);
void RunTransfer(WindowContext& context);

}  // namespace vornik
