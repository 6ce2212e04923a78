// Restyling editor lines by re-inserting them, and moving the current-instruction highlight.
#pragma once

#include "translator/line_table.h"
#include "window/char_formats.h"
#include "window/window_context.h"

namespace vornik {

// Restyles the line only where its recorded text still stands at its recorded place, and
// says whether it did; elsewhere re-inserting it would write an old line into the editor.
bool RestyleLine(WindowContext& context, const SourceLine& line, CharFormatKind kind);
void ClearLineHighlight(WindowContext& context);
void HighlightPcLine(WindowContext& context);

}  // namespace vornik
