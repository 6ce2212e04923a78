// STEP, START/PAUSE with the worker thread, the stop message and the machine's wait hook.
#pragma once

#include <cstdint>

#include "window/window_context.h"

namespace vornik {

void OnStepCommand(WindowContext& context);
void ToggleRun(WindowContext& context);
int WorkerThreadEntry(WindowContext* context);
void RunWorker();
void OnStopMessage(WindowContext& context, uint16_t stopCode);
// Installed as the machine's wait hook: repaint the dialog, then sleep count x 20 ms.
void MachineWait(uint8_t count);
// Test seam: the sleep that MachineWait asks for goes to this function instead
// (nullptr puts the real sleep back).
void SetWaitSleeper(void (*sleeper)(unsigned milliseconds));

}  // namespace vornik
