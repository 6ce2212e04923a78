// STEP on the UI thread, START/PAUSE with one worker thread, the stop message and the wait hook.
//
// Threads: the worker only steps the machine, posts the stop message and invalidates the dialog
// (both return at once); the UI thread starts it and joins it, at PAUSE, at the stop message of
// a run that stopped by itself and at the next START. It is never detached and never doubled.
#include "window/run_control.h"

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "machine/machine_state.h"
#include "machine/step_machine.h"
#include "platform/dialog_manager.h"
#include "platform/editor.h"
#include "platform/message_queue.h"
#include "platform/prompts.h"
#include "resources/message_table.h"
#include "window/control_ids.h"
#include "window/info_panel.h"
#include "window/line_highlight.h"
#include "window/main_dialog.h"
#include "window/run_gate.h"

namespace vornik {

namespace {

void RealSleep(unsigned milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

std::atomic<void (*)(unsigned)> waitSleeper{&RealSleep};

void PostStopCode(const WindowContext& context, int stopCode) {
  platform::Post({context.dialog, kMsgStopCode, static_cast<uintptr_t>(stopCode), 0});
}

void EnableControl(const WindowContext& context, int id, bool enable) {
  platform::EnableWindow(platform::GetDlgItem(context.dialog, id), enable);
}

// STEP, RESET, the transfer button and the translate button, in this order: off during a run.
void EnableControlsBesideStartPause(const WindowContext& context, bool enable) {
  for (const int id : {kIdStep, kIdReset, kIdTransfer, kIdTranslate}) EnableControl(context, id, enable);
}

void SetStartPauseLabel(const WindowContext& context, std::string_view label) {
  platform::SetWindowText(platform::GetDlgItem(context.dialog, kIdStartPause), label);
}

// A worker that has ended (or is about to, having left its loop) is joined here.
void JoinWorker(WindowContext& context) {
  if (context.workerThread.joinable()) context.workerThread.join();
}

void StartRun(WindowContext& context) {
  if (!CheckProgramReady(context)) return;
  JoinWorker(context);  // a run that stopped by itself
  ClearLineHighlight(context);
  // The gate passed, so the text is that of the translation and the re-insertion only changed
  // a format: clearing the flag lets PAUSE tell whether the user edited during the run.
  platform::EditorSetModify(context.editor, false);

  context.running.store(true);
  context.workerActive.store(true);
  try {
    context.workerThread = std::thread(WorkerThreadEntry, &context);
  } catch (const std::system_error&) {
    // No worker: the run state stays until PAUSE, which finds nothing to wait for.
    context.workerActive.store(false);
  }

  SetStartPauseLabel(context, "PAUSE");
  EnableControlsBesideStartPause(context, false);
}

void PauseRun(WindowContext& context) {
  context.running.store(false);
  JoinWorker(context);  // at most one more instruction, which can be a wait of 5.1 s

  const bool editedDuringRun = platform::EditorGetModify(context.editor);
  HighlightPcLine(context);  // only where the line still stands after edits during the run
  // An edit during the run leaves the flag set: the program memory no longer matches the text.
  if (!editedDuringRun) platform::EditorSetModify(context.editor, false);
  ShowMachineState(context);

  SetStartPauseLabel(context, "START");
  EnableControlsBesideStartPause(context, true);
}

}  // namespace

void OnStepCommand(WindowContext& context) {
  // A click queued before START disabled STEP: the worker owns the machine until PAUSE.
  if (context.running.load()) return;
  if (!CheckProgramReady(context)) return;
  JoinWorker(context);

  const int stopCode = StepMachine();
  if (stopCode != 0) {
    PostStopCode(context, stopCode);
    context.translated.store(false);
    EnableRunButtons(context, false);
  }
  ClearLineHighlight(context);
  HighlightPcLine(context);
  platform::EditorSetModify(context.editor, false);
  ShowMachineState(context);
  platform::Invalidate(context.dialog);
}

void ToggleRun(WindowContext& context) {
  // The direction follows the label: "PAUSE" from START until the stop message of a run that
  // stopped by itself has been handled (its worker is joined there).
  if (context.running.load() || context.workerThread.joinable()) {
    PauseRun(context);
  } else {
    StartRun(context);
  }
}

int WorkerThreadEntry(WindowContext* /*context*/) {
  RunWorker();
  return 0;
}

void RunWorker() {
  WindowContext* context = CurrentContext.load();
  if (context == nullptr) return;
  while (context->running.load(std::memory_order_relaxed)) {
    const int stopCode = StepMachine();
    if (stopCode != 0) {
      // Both flags before the message: whoever sees running clear sees the program as not
      // translated, and the stop message's handler finds the worker leaving, ready to join.
      context->translated.store(false);
      context->running.store(false);
      PostStopCode(*context, stopCode);
      break;
    }
  }
  context->workerActive.store(false);
}

void OnStopMessage(WindowContext& context, uint16_t stopCode) {
  // A worker posts this as its last message, after clearing running: it is ending, join it.
  if (!context.running.load()) JoinWorker(context);

  const size_t slot = 18u + stopCode;
  const std::string_view text = stopCode >= 1 && slot < MessageTable.size() ? MessageTable[slot] : std::string_view();
  platform::MessageBox(context.dialog, text, "エラー発生", platform::MessageIcon::Error);

  EnableControl(context, kIdTranslate, true);
  SetStartPauseLabel(context, "START");
  EnableControl(context, kIdStartPause, false);
}

void MachineWait(uint8_t count) {
  if (WindowContext* context = CurrentContext.load()) platform::Invalidate(context->dialog);
  waitSleeper.load()(unsigned{count} * 20u);
}

void SetWaitSleeper(void (*sleeper)(unsigned milliseconds)) {
  waitSleeper.store(sleeper != nullptr ? sleeper : &RealSleep);
}

}  // namespace vornik
