// Placeholder until this part of the window is written.
#include "window/line_highlight.h"

namespace vornik {
void RestyleLine(WindowContext&, const SourceLine&, CharFormatKind) {}
void ClearLineHighlight(WindowContext&) {}
void HighlightPcLine(WindowContext&) {}
}  // namespace vornik
