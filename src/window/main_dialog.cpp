// The main dialog's life: opening it, its procedure, the set-up on creation and the
// teardown on close. Everything here runs on the UI thread.
#include "window/main_dialog.h"

#include "machine/machine_state.h"
#include "machine/machine_wait.h"
#include "platform/dialog_manager.h"
#include "platform/drawing_surface.h"
#include "platform/editor.h"
#include "platform/timers.h"
#include "resources/main_dialog_template.h"
#include "resources/start_text.h"
#include "window/char_formats.h"
#include "window/control_ids.h"
#include "window/instruction_list.h"
#include "window/run_control.h"

namespace vornik {
namespace {

void FillFramesPerBitList(platform::WindowHandle dialog) {
  const platform::WindowHandle list = platform::GetDlgItem(dialog, kIdFramesPerBit);
  platform::ComboInsertString(list, 0, "1");
  platform::ComboInsertString(list, 1, "2");
  platform::ComboInsertString(list, 2, "3");
  platform::ComboSetCurSel(list, 0);
}

// The close: a continuous run stops as PAUSE stops it, and no worker is left behind, before
// the dialog and all its controls go at once (which ends the modal loop).
void CloseMainDialog(WindowContext& context) {
  if (context.running.load()) ToggleRun(context);
  // A worker that ended on a stop code whose message has not been handled yet.
  if (context.workerThread.joinable()) context.workerThread.join();
  context.blackBrush = {};
  context.redBrush = {};
  platform::DestroyWindow(context.dialog);
}

}  // namespace

int RunMainWindow() {
  platform::DialogBox(MainDialogTemplate, MainDialogProc, 0);
  return 0;
}

platform::WindowHandle OpenMainDialog() {
  return platform::CreateDialogFromTemplate(MainDialogTemplate, MainDialogProc, 0);
}

intptr_t MainDialogProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t /*lParam*/) {
  WindowContext& context = TheWindowContext();
  switch (message) {
    case platform::kMsgClose:
      CloseMainDialog(context);
      return true;
    case platform::kMsgInitDialog:
      CentreDialog(window);
      context.dialog = window;
      return InitMainDialog(context, window);
    default:
      return DispatchDialogMessage(context, message, wParam);
  }
}

void CentreDialog(platform::WindowHandle dialog) {
  const platform::Rect desktop = platform::GetDesktopRect();
  const platform::Rect frame = platform::GetWindowRect(dialog);
  const int width = frame.Width();
  const int height = frame.Height();
  // Integer division truncates toward zero; the desktop's left and top are not used.
  const int x = (desktop.right - width) / 2;
  const int y = (desktop.bottom - height) / 2;
  platform::SetWindowPos(dialog, x, y, width, height, true);
}

bool InitMainDialog(WindowContext& context, platform::WindowHandle dialog) {
  // The editor control is part of the platform layer: there is no library to load for it.
  context.editor = platform::CreateEditor(dialog, kIdEditor, 10, 40, 400, 400);
  CurrentContext.store(&context);
  SetMachineWaitHook(&MachineWait);
  ApplyCharFormat(context, CharFormatKind::Plain);
  EnableRunButtons(context, false);
  context.infoPanel = platform::GetDlgItem(dialog, kIdInfoPanel);
  FillInstructionList(context);
  FillFramesPerBitList(dialog);
  // The drawing surface takes the transfer area as its window; its result is not needed,
  // the transfer draws through it whether or not it came up.
  context.transferArea = platform::GetDlgItem(dialog, kIdTransferArea);
  platform::SurfaceSetUp(context.transferArea);
  context.transferRect = platform::GetClientRect(context.transferArea);
  platform::SetWindowText(context.infoPanel, StartText);
  platform::SetTimer(dialog, kRepaintTimerId, kRepaintTimerMs);
  machineState.obstacleFlags.store(0, std::memory_order_relaxed);
  context.blackBrush = platform::CreateSolidBrush(platform::Rgb(0, 0, 0));
  context.redBrush = platform::CreateSolidBrush(platform::Rgb(255, 0, 0));
  return true;  // the dialog manager gives the focus to the first tab stop
}

void EnableRunButtons(WindowContext& context, bool enable) {
  for (const int id : {kIdStartPause, kIdStep, kIdReset, kIdTransfer}) {
    platform::EnableWindow(platform::GetDlgItem(context.dialog, id), enable);
  }
}

}  // namespace vornik
