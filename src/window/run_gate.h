// The run gate (translated, and the editor unchanged since) and the machine reset.
#pragma once

#include "window/window_context.h"

namespace vornik {

bool CheckProgramReady(WindowContext& context);
void ResetMachine(WindowContext& context);

}  // namespace vornik
