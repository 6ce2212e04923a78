// The translate button: the editor's lines into a fresh line table, every line back to plain,
// the translator, and then either the program memory and a reset or the faulty line in red.
#include "window/translate_command.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/program_memory.h"
#include "platform/editor.h"
#include "platform/prompts.h"
#include "resources/message_table.h"
#include "translator/line_table.h"
#include "translator/translator.h"
#include "window/char_formats.h"
#include "window/line_highlight.h"
#include "window/main_dialog.h"
#include "window/run_gate.h"

namespace vornik {

namespace {

std::string_view MessageText(int32_t slot) {
  return slot >= 0 && static_cast<size_t>(slot) < MessageTable.size() ? MessageTable[slot] : std::string_view();
}

}  // namespace

void LoadProgramMemory(const WindowContext& context) {
  const LineTable& table = context.lineTable;
  int32_t wordCount = context.translator.wordCount;
  if (wordCount < 0) wordCount = 0;
  if (wordCount > kMaxCodeWords) wordCount = kMaxCodeWords;
  programMemory.bytes.fill(0xFF);
  for (int32_t w = 0; w < wordCount; ++w) {
    const int32_t line = table.codeToLine[w];
    const auto code = static_cast<uint16_t>(table.lines[line].code);
    programMemory.bytes[2 * w] = static_cast<uint8_t>(code >> 8);
    programMemory.bytes[2 * w + 1] = static_cast<uint8_t>(code & 0xFF);
  }
}

void OnTranslateCommand(WindowContext& context) {
  // A click queued before START disabled the button: the worker reads the program memory.
  if (context.running.load()) return;

  const platform::WindowHandle editor = context.editor;
  const int lineCount = platform::EditorLineCount(editor);
  AllocateLineTable(lineCount, context.lineTable);
  {
    // One bulk edit: the editor lays the restyled text out and moves its caret once.
    const platform::EditorBulkEdit bulk(editor);
    for (int i = 0; i < lineCount; ++i) {
      SourceLine& line = context.lineTable.lines[i];
      line.startPos = platform::EditorLineIndex(editor, i);
      // Its LF included, at most kMaxLineBytes bytes; a cut never splits a character, so the
      // restyling covers whole characters only.
      line.text = platform::EditorGetLine(editor, i, kMaxLineBytes);
      line.endPos = line.startPos + static_cast<int32_t>(line.text.size());
      RestyleLine(context, line, CharFormatKind::Plain);
    }
  }
  // The re-insertions above changed formats only.
  platform::EditorSetModify(editor, false);
  context.highlightedLine = -1;

  const int32_t result = TranslateProgram(context.translator);
  if (result == -1) {
    platform::MessageBox(context.dialog, "正常に変換できました", "Congratulations",
                         platform::MessageIcon::Information);
    context.translated.store(true);
    LoadProgramMemory(context);
    EnableRunButtons(context, true);
    ResetMachine(context);
    return;
  }

  if (result >= 0 && result < static_cast<int32_t>(context.lineTable.lines.size()) &&
      RestyleLine(context, context.lineTable.lines[result], CharFormatKind::Fault)) {
    context.highlightedLine = result;
  }
  platform::MessageBox(context.dialog, MessageText(context.translator.errorCode), "残念",
                       platform::MessageIcon::Error);
  context.translated.store(false);
  EnableRunButtons(context, false);
}

}  // namespace vornik
