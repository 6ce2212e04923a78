// The instruction list: help texts in the information panel and insertion into the editor.
#pragma once

#include "window/window_context.h"

namespace vornik {

void FillInstructionList(WindowContext& context);
void ShowInstructionHelp(WindowContext& context);
void InsertInstruction(WindowContext& context);

}  // namespace vornik
