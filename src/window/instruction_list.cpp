// The instruction list (control 4014): filled from the help table, its help texts shown in
// the information panel, its names inserted into the editor. List index = table row.
#include "window/instruction_list.h"

#include <optional>

#include "platform/cp932.h"
#include "platform/dialog_manager.h"
#include "platform/editor.h"
#include "resources/instruction_help_table.h"
#include "window/control_ids.h"

namespace vornik {
namespace {

platform::WindowHandle InstructionList(const WindowContext& context) {
  return platform::GetDlgItem(context.dialog, kIdInstructionList);
}

// The row of the list's current selection; none when nothing is selected.
std::optional<size_t> SelectedRow(const WindowContext& context) {
  const int index = platform::ComboGetCurSel(InstructionList(context));
  if (index < 0 || static_cast<size_t>(index) >= InstructionHelpTable.size()) return std::nullopt;
  return static_cast<size_t>(index);
}

}  // namespace

void FillInstructionList(WindowContext& context) {
  const platform::WindowHandle list = InstructionList(context);
  for (size_t row = 0; row < InstructionHelpTable.size(); ++row) {
    platform::ComboInsertString(list, static_cast<int>(row), InstructionHelpTable[row].name);
  }
  platform::ComboSetCurSel(list, 0);
}

void ShowInstructionHelp(WindowContext& context) {
  if (const auto row = SelectedRow(context)) {
    platform::SetWindowText(context.infoPanel, InstructionHelpTable[*row].help);
  }
}

void InsertInstruction(WindowContext& context) {
  const auto row = SelectedRow(context);
  if (!row) return;
  // The name goes in at the start of the selection; selected text is kept, behind it.
  int start = 0;
  int end = 0;
  platform::EditorGetSel(context.editor, start, end);
  platform::EditorSetSel(context.editor, start, start);
  if (*row != 0) platform::EditorReplaceSel(context.editor, "  ");
  platform::EditorReplaceSel(context.editor, platform::Utf8ToCp932(InstructionHelpTable[*row].name));
}

}  // namespace vornik
