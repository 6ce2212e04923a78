// The optical transfer: the transfer button starts and stops it, and the posted start
// message plays the element stream in the transfer area on the UI thread, one box per
// element held for 1, 2 or 3 flips, handling one window message after every word.
#include "window/transfer.h"

#include <algorithm>

#include "platform/dialog_manager.h"
#include "platform/drawing_surface.h"
#include "platform/message_queue.h"
#include "window/control_ids.h"
#include "window/run_gate.h"
#include "window/transfer_stream.h"

namespace vornik {
namespace {

void SetTransferCaption(WindowContext& context, const char* caption) {
  platform::SetWindowText(platform::GetDlgItem(context.dialog, kIdTransfer), caption);
}

// The drawing surface's transfer mode (its refresh timer, the real-time priority of this
// thread) from the first element until RunTransfer returns, whichever way it returns.
class SurfaceTransferScope {
 public:
  SurfaceTransferScope() { platform::SurfaceBeginTransfer(); }
  ~SurfaceTransferScope() { platform::SurfaceEndTransfer(); }
  SurfaceTransferScope(const SurfaceTransferScope&) = delete;
  SurfaceTransferScope& operator=(const SurfaceTransferScope&) = delete;
};

// Switches a transfer that is still on off, as its end does. With the dialog gone there is
// no button to relabel: the flag alone goes off.
void EndTransfer(WindowContext& context) {
  if (!platform::IsWindow(context.dialog)) {
    context.transferring = false;
  } else if (context.transferring) {
    ToggleTransfer(context);
  }
}

}  // namespace

void ToggleTransfer(WindowContext& context) {
  if (!context.transferring) {
    EncodeTransferStream(context);
    platform::Post({context.dialog, kMsgRunTransfer, 0, 0});
    context.transferring = true;
    SetTransferCaption(context, "停止");
  } else {
    // A running loop sees this after the current word's end marker.
    context.transferring = false;
    SetTransferCaption(context, "転送");
  }
}

void RunTransfer(WindowContext& context) {
  // A start message whose transfer was switched off again before it was handled (two
  // presses queued at once) shows nothing.
  if (!context.transferring) {
    return;
  }
  if (!CheckProgramReady(context)) {
    EndTransfer(context);
    return;
  }
  const SurfaceTransferScope surfaceTransfer;

  const uint32_t white = platform::SurfaceColour(255, 255, 255);
  const uint32_t black = platform::SurfaceColour(0, 0, 0);
  const int framesPerBit =
      std::clamp(platform::ComboGetCurSel(platform::GetDlgItem(context.dialog, kIdFramesPerBit)), 0, 2);
  const platform::Rect& area = context.transferRect;
  const TransferStream& stream = context.transferStream;

  for (int32_t i = 0; i < stream.length; ++i) {
    const uint8_t element = stream.elements[i];
    // All of the area but a frame one pixel wide.
    platform::SurfaceDrawBox(area.left + 1, area.top + 1, area.right - 1, area.bottom - 1,
                             element == kElementWhite ? white : black, true);
    for (int flip = 0; flip <= framesPerBit; ++flip) {
      platform::SurfaceFlip();
    }
    if (element != kElementEndMarker) {
      continue;
    }
    // One message per word: this is how the stop press, and every other input, gets in.
    platform::Message message;
    if (!platform::GetMessage(message)) {
      platform::Post(message);  // the quit is the modal loop's to see
      EndTransfer(context);
      return;
    }
    platform::DispatchMessage(message);
    if (!platform::IsWindow(context.dialog)) {
      // Closed during the transfer: nothing more is drawn into or waited for in it.
      context.transferring = false;
      return;
    }
    if (!context.transferring) {
      return;
    }
  }
  EndTransfer(context);
}

}  // namespace vornik
