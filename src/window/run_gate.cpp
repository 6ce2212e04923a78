// Placeholder until this part of the window is written.
#include "window/run_gate.h"

namespace vornik {
bool CheckProgramReady(WindowContext&) { return false; }
void ResetMachine(WindowContext&) {}
}  // namespace vornik
