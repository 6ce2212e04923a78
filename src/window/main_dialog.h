// The main dialog: process entry, dialog procedure, set-up, message routing, teardown.
#pragma once

#include <cstdint>

#include "platform/window_handle.h"
#include "window/window_context.h"

namespace vornik {

// Opens the main dialog modally and returns 0 once it is gone (the process entry's work).
int RunMainWindow();
// Creates the main dialog without running a loop; tests drive it with posted messages.
platform::WindowHandle OpenMainDialog();

intptr_t MainDialogProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
bool InitMainDialog(WindowContext& context, platform::WindowHandle dialog);
bool DispatchDialogMessage(WindowContext& context, uint32_t message, uintptr_t wParam);

// Enables or disables START, STEP, RESET and the transfer button together, in that order.
void EnableRunButtons(WindowContext& context, bool enable);
// Centres the dialog on the desktop (integer division truncating toward zero) and shows it.
void CentreDialog(platform::WindowHandle dialog);

}  // namespace vornik
