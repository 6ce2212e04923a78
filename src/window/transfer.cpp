// Placeholder until this part of the window is written.
#include "window/transfer.h"

namespace vornik {
void ToggleTransfer(WindowContext&) {}
void RunTransfer(WindowContext&) {}
}  // namespace vornik
