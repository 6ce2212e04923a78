// Restyling editor lines by re-inserting them, and moving the current-instruction highlight.
#pragma once

#include "translator/line_table.h"
#include "window/char_formats.h"
#include "window/window_context.h"

namespace vornik {

void RestyleLine(WindowContext& context, const SourceLine& line, CharFormatKind kind);
void ClearLineHighlight(WindowContext& context);
void HighlightPcLine(WindowContext& context);

}  // namespace vornik
