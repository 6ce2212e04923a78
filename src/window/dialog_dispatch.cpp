// Routes the main dialog's messages and commands to the operations that own them.
#include "window/main_dialog.h"

#include "window/control_ids.h"
#include "window/instruction_list.h"
#include "window/program_files.h"
#include "window/robot_panel.h"
#include "window/run_control.h"
#include "window/run_gate.h"
#include "window/transfer.h"
#include "window/translate_command.h"

namespace vornik {
namespace {

// Commands act whatever their notification code, except the instruction list's.
bool DispatchCommand(WindowContext& context, uint16_t id, uint16_t notification) {
  switch (id) {
    case kIdLoad: OnLoadCommand(context); return true;
    case kIdSave: OnSaveCommand(context); return true;
    case kIdTranslate: OnTranslateCommand(context); return true;
    case kIdStartPause: ToggleRun(context); return true;
    case kIdReset: ResetMachine(context); return true;
    case kIdSwitch: ToggleSwitch(context); return true;
    case kIdLeft: ToggleLeftObstacle(context); return true;
    case kIdRight: ToggleRightObstacle(context); return true;
    case kIdInstructionList:
      // Only a change of selection shows a help text; opening or closing the list does nothing.
      if (notification == platform::kComboSelChange) ShowInstructionHelp(context);
      return true;
    case kIdInsert: InsertInstruction(context); return true;
    case kIdTransfer: ToggleTransfer(context); return true;
    case kIdStep: OnStepCommand(context); return true;
    default: return false;  // Enter (1), Escape (2) and every other control
  }
}

}  // namespace

bool DispatchDialogMessage(WindowContext& context, uint32_t message, uintptr_t wParam) {
  switch (message) {
    case platform::kMsgPaint:
      PaintRobotPanel(context);
      return false;  // the dialog's own painting follows
    case platform::kMsgCommand:
      return DispatchCommand(context, platform::CommandId(wParam), platform::CommandNotification(wParam));
    case platform::kMsgTimer:
      OnRepaintTimer(context);
      return true;
    case kMsgStopCode:
      OnStopMessage(context, static_cast<uint16_t>(wParam & 0xFFFF));
      return true;
    case kMsgRunTransfer:
      RunTransfer(context);
      return true;
    default:
      return false;
  }
}

}  // namespace vornik
