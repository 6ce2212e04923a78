// The robot panel: motor powers and the LED painted from the machine state, the SW, LEFT
// and RIGHT inputs, and the one-shot repaint after set-up. UI thread; the worker writes the
// outputs and reads the inputs at the same time, each value an atomic accessed whole.
#include "window/robot_panel.h"

#include <atomic>

#include "machine/machine_state.h"
#include "platform/dialog_manager.h"
#include "platform/message_queue.h"
#include "platform/timers.h"
#include "window/control_ids.h"

namespace vornik {
namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

platform::WindowHandle Control(const WindowContext& context, int id) {
  return platform::GetDlgItem(context.dialog, id);
}

// Sets the button's check mark from the flag's present value (pushed in when the flag is
// about to become active), then toggles the flag's bit.
void ToggleObstacle(WindowContext& context, int buttonId, uint32_t bit) {
  const uint32_t flags = machineState.obstacleFlags.load(kRelaxed);
  platform::SetCheck(Control(context, buttonId), (flags & bit) == 0 ? 1 : 0);
  machineState.obstacleFlags.store(flags ^ bit, kRelaxed);
}

}  // namespace

std::string PowerText(uint8_t powerCode) {
  if (powerCode == kHardStop) return "---";
  const int value = static_cast<int8_t>(powerCode);
  return std::to_string(value < kHardStop ? value : value - 16);
}

void PaintRobotPanel(WindowContext& context) {
  const platform::WindowHandle led = Control(context, kIdLedBox);
  if (led != platform::WindowHandle::None) {
    const bool ledOff = machineState.ledOff.load(kRelaxed) != 0;
    platform::FillControl(led, ledOff ? context.blackBrush : context.redBrush);
  }
  platform::SetWindowText(Control(context, kIdLeftPower), PowerText(machineState.leftPower.load(kRelaxed)));
  platform::SetWindowText(Control(context, kIdRightPower), PowerText(machineState.rightPower.load(kRelaxed)));
}

void ToggleSwitch(WindowContext& context) {
  const uint8_t released = machineState.switchReleased.load(kRelaxed);
  platform::SetCheck(Control(context, kIdSwitch), released != 0 ? 1 : 0);
  machineState.switchReleased.store(released == 0 ? 1 : 0, kRelaxed);
}

void ToggleLeftObstacle(WindowContext& context) { ToggleObstacle(context, kIdLeft, kObstacleLeft); }

void ToggleRightObstacle(WindowContext& context) { ToggleObstacle(context, kIdRight, kObstacleRight); }

void OnRepaintTimer(WindowContext& context) {
  platform::Invalidate(context.dialog);
  platform::KillTimer(context.dialog, kRepaintTimerId);
}

}  // namespace vornik
