// The main dialog's layout as data: every control with its id, class, text, style,
// position and size in dialog units. The platform's dialog manager builds the window from it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vornik {

// Window and control style bits, with the values the dialog template format gives them.
namespace style {
inline constexpr uint32_t kChild = 0x40000000;
inline constexpr uint32_t kPopup = 0x80000000;
inline constexpr uint32_t kVisible = 0x10000000;
inline constexpr uint32_t kBorder = 0x00800000;
inline constexpr uint32_t kCaption = 0x00C00000;
inline constexpr uint32_t kSysMenu = 0x00080000;
inline constexpr uint32_t kGroup = 0x00020000;
inline constexpr uint32_t kTabStop = 0x00010000;
inline constexpr uint32_t kVScroll = 0x00200000;
inline constexpr uint32_t kModalFrame = 0x00000080;  // dialog style
inline constexpr uint32_t kSetFont = 0x00000040;     // dialog style
// Buttons.
inline constexpr uint32_t kDefPushButton = 0x00000001;
inline constexpr uint32_t kCheckBox = 0x00000002;
inline constexpr uint32_t kGroupBox = 0x00000007;
inline constexpr uint32_t kPushLike = 0x00001000;
inline constexpr uint32_t kButtonTypeMask = 0x0000000F;
// Static texts.
inline constexpr uint32_t kStaticLeft = 0x00000000;
inline constexpr uint32_t kStaticCenter = 0x00000001;
inline constexpr uint32_t kStaticBlackRect = 0x00000004;
inline constexpr uint32_t kStaticTypeMask = 0x0000001F;
// Combo boxes.
inline constexpr uint32_t kDropDownList = 0x00000003;
}  // namespace style

enum class ControlClass { Static, Button, ComboBox };

struct ControlTemplate {
  int id;
  ControlClass controlClass;
  std::string_view text;  // UTF-8
  uint32_t style;
  int x, y, cx, cy;  // dialog units
};

struct DialogTemplate {
  std::string_view name;
  uint32_t style;
  int x, y, cx, cy;  // dialog units
  std::string_view caption;   // UTF-8
  std::string_view fontFace;  // UTF-8
  int fontPoints;
  std::span<const ControlTemplate> controls;
};

}  // namespace vornik
