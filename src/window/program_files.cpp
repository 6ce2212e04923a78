// Placeholder until this part of the window is written.
#include "window/program_files.h"

namespace vornik {
void OnLoadCommand(WindowContext&) {}
void OnSaveCommand(WindowContext&) {}
bool LoadProgramFile(WindowContext&, const std::string&) { return false; }
bool SaveProgramFile(WindowContext&, const std::string&) { return false; }
}  // namespace vornik
