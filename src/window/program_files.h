// Loading and saving program text files.
#pragma once

#include <string>

#include "window/window_context.h"

namespace vornik {

void OnLoadCommand(WindowContext& context);
void OnSaveCommand(WindowContext& context);
bool LoadProgramFile(WindowContext& context, const std::string& path);
bool SaveProgramFile(WindowContext& context, const std::string& path);

}  // namespace vornik
