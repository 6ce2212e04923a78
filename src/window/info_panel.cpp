// Placeholder until this part of the window is written.
#include "window/info_panel.h"

namespace vornik {
std::string FormatMachineState(const WindowContext&) { return {}; }
void ShowMachineState(WindowContext&) {}
}  // namespace vornik
