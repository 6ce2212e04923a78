// The run gate: the program memory may run only while it is the translation of the editor's
// text. And the machine reset that puts the robot back to the start of the program.
#include "window/run_gate.h"

#include "machine/machine_state.h"
#include "platform/dialog_manager.h"
#include "platform/editor.h"
#include "platform/message_queue.h"
#include "platform/prompts.h"
#include "window/line_highlight.h"
#include "window/main_dialog.h"

namespace vornik {

bool CheckProgramReady(WindowContext& context) {
  if (!platform::EditorGetModify(context.editor) && context.translated.load()) return true;
  platform::MessageBox(context.dialog, "コードが完成していません", "", platform::MessageIcon::Warning);
  EnableRunButtons(context, false);
  return false;
}

void ResetMachine(WindowContext& context) {
  // A click queued before START disabled RESET: the worker owns the machine until PAUSE.
  if (context.running.load()) return;
  if (!CheckProgramReady(context)) return;

  // Registers, loop counters, return-stack entries and the inputs keep their values.
  machineState.pc = 0;
  machineState.loopDepth = 0;
  machineState.callDepth = 0;
  machineState.rightPower.store(0, std::memory_order_relaxed);
  machineState.leftPower.store(0, std::memory_order_relaxed);
  machineState.ledOff.store(1, std::memory_order_relaxed);

  ClearLineHighlight(context);
  HighlightPcLine(context);
  platform::EditorSetModify(context.editor, false);
  platform::Invalidate(context.dialog);  // the robot panel shows the LED off and both powers 0
}

}  // namespace vornik
