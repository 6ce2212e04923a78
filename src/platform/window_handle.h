// Basic types of the platform layer: window handles, rectangles, colours and messages.
// No Qt type appears here, so the window code stays free of the toolkit.
#pragma once

#include <cstdint>

namespace vornik::platform {

// A window or control. Handles are never reused, so a stale handle simply names
// no window any more (IsWindow returns false and messages to it are dropped).
enum class WindowHandle : uint32_t { None = 0 };

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

// A colour as 0x00BBGGRR, the layout the rest of the program is written against.
using Colour = uint32_t;
constexpr Colour Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return Colour(r) | (Colour(g) << 8) | (Colour(b) << 16);
}
constexpr uint8_t RedOf(Colour c) { return uint8_t(c); }
constexpr uint8_t GreenOf(Colour c) { return uint8_t(c >> 8); }
constexpr uint8_t BlueOf(Colour c) { return uint8_t(c >> 16); }

// Message numbers. The user range starts at 0x0400, so user + 1 and user + 2 keep
// their meaning as the program's private messages.
enum : uint32_t {
  kMsgNull = 0x0000,
  kMsgPaint = 0x000F,
  kMsgClose = 0x0010,
  kMsgQuit = 0x0012,
  kMsgInitDialog = 0x0110,
  kMsgCommand = 0x0111,
  kMsgTimer = 0x0113,
  kMsgUser = 0x0400,
};

// Notification codes carried in the high 16 bits of a command's wParam.
enum : uint16_t {
  kButtonClicked = 0,
  kComboSelChange = 1,
  kComboDropDown = 7,
  kComboCloseUp = 8,
};

// The command identifiers that Escape and Enter produce.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

constexpr uintptr_t MakeCommandParam(uint16_t id, uint16_t notification) {
  return uintptr_t(id) | (uintptr_t(notification) << 16);
}
constexpr uint16_t CommandId(uintptr_t wParam) { return uint16_t(wParam & 0xFFFF); }
constexpr uint16_t CommandNotification(uintptr_t wParam) { return uint16_t((wParam >> 16) & 0xFFFF); }

struct Message {
  WindowHandle target = WindowHandle::None;
  uint32_t id = kMsgNull;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

// A dialog procedure: returns non-zero when it handled the message.
using DialogProcedure = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace vornik::platform
