// Placeholder until this part of the window is written.
#include "window/run_control.h"

namespace vornik {
void OnStepCommand(WindowContext&) {}
void ToggleRun(WindowContext&) {}
int WorkerThreadEntry(WindowContext*) { return 0; }
void RunWorker() {}
void OnStopMessage(WindowContext&, uint16_t) {}
void MachineWait(uint8_t) {}
}  // namespace vornik
