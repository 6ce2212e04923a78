// Placeholder until this part of the window is written.
#include "window/translate_command.h"

namespace vornik {
void OnTranslateCommand(WindowContext&) {}
void LoadProgramMemory(const WindowContext&) {}
}  // namespace vornik
