// The translate command: editor text into the line table, the translator and program memory.
#pragma once

#include "window/window_context.h"

namespace vornik {

void OnTranslateCommand(WindowContext& context);
// Copies the translated words into program memory, high byte first, 0xFF after the last.
void LoadProgramMemory(const WindowContext& context);

}  // namespace vornik
