// Identifiers of the main dialog's controls, its private messages and its timer.
#pragma once

#include <cstdint>

#include "platform/window_handle.h"

namespace vornik {

enum ControlId : int {
  kIdVersionLabel = 3000,  // shared by the three controls that are never addressed
  kIdLoad = 4001,
  kIdSave = 4002,
  kIdTranslate = 4003,
  kIdStartPause = 4004,
  kIdReset = 4006,
  kIdLedBox = 4008,
  kIdSwitch = 4009,
  kIdLeft = 4010,
  kIdRight = 4011,
  kIdLeftPower = 4012,
  kIdRightPower = 4013,
  kIdInstructionList = 4014,
  kIdInsert = 4015,
  kIdInfoPanel = 4016,
  kIdTransferArea = 4017,
  kIdTransfer = 4018,
  kIdStep = 4019,
  kIdFramesPerBit = 4020,
  kIdEditor = 1,
};

// Posted to the dialog: a machine stop (wParam = stop code) and the start of a transfer.
inline constexpr uint32_t kMsgStopCode = platform::kMsgUser + 1;
inline constexpr uint32_t kMsgRunTransfer = platform::kMsgUser + 2;

// The one-shot timer whose only work is one repaint after set-up.
inline constexpr uintptr_t kRepaintTimerId = 3001;
inline constexpr unsigned kRepaintTimerMs = 250;

}  // namespace vornik
