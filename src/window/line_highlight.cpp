// Line markings are made by re-inserting a line's recorded text over its recorded range in the
// editor with a new character format, wherever that text still stands there; the highlight
// follows the machine's pc through codeToLine.
#include "window/line_highlight.h"

#include "machine/machine_state.h"
#include "platform/editor.h"

namespace vornik {

namespace {

// The record of the line whose code word sits at the pc, or nullptr: word index 127 and
// every word without a source line have none.
const SourceLine* PcLine(const WindowContext& context, int32_t& lineIndex) {
  const int wordIndex = machineState.pc >> 1;
  lineIndex = wordIndex < kMaxCodeWords ? context.lineTable.codeToLine[wordIndex] : -1;
  if (lineIndex < 0 || lineIndex >= static_cast<int32_t>(context.lineTable.lines.size())) {
    lineIndex = -1;
    return nullptr;
  }
  return &context.lineTable.lines[lineIndex];
}

}  // namespace

bool RestyleLine(WindowContext& context, const SourceLine& line, CharFormatKind kind) {
  if (!platform::EditorHolds(context.editor, line.startPos, line.text)) return false;
  const platform::EditorBulkEdit bulk(context.editor);
  platform::EditorSetSel(context.editor, line.startPos, line.endPos);
  ApplyCharFormat(context, kind);
  platform::EditorReplaceSel(context.editor, line.text);
  return true;
}

void ClearLineHighlight(WindowContext& context) {
  const int lineCount = platform::EditorLineCount(context.editor);
  const int32_t line = context.highlightedLine;
  // Lines deleted since the marking, or a stale index: nothing to undo.
  if (line < 0 || line >= lineCount) return;
  if (line >= static_cast<int32_t>(context.lineTable.lines.size())) return;
  // A line whose text no longer stands there is left alone and forgotten all the same.
  RestyleLine(context, context.lineTable.lines[line], CharFormatKind::Plain);
  context.highlightedLine = -1;
}

void HighlightPcLine(WindowContext& context) {
  int32_t lineIndex = -1;
  const SourceLine* line = PcLine(context, lineIndex);
  // The caret moves once, to the start of the marked line.
  const platform::EditorBulkEdit bulk(context.editor);
  if (line == nullptr || !RestyleLine(context, *line, CharFormatKind::Highlight)) {
    context.highlightedLine = -1;
    return;
  }
  // What is typed after the line starts plain again.
  ApplyCharFormat(context, CharFormatKind::Plain);
  platform::EditorSetSel(context.editor, line->startPos, line->startPos);
  context.highlightedLine = lineIndex;
}

}  // namespace vornik
