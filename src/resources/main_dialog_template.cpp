#include "resources/main_dialog_template.h"

#include <array>

namespace vornik {
namespace {

using namespace style;

constexpr uint32_t kPushButton = kChild | kVisible | kTabStop | kDefPushButton;
constexpr uint32_t kStaticText = kChild | kVisible | kGroup | kStaticLeft;
constexpr uint32_t kBoxedText = kChild | kVisible | kBorder | kGroup | kStaticCenter;
constexpr uint32_t kToggle = kChild | kVisible | kTabStop | kPushLike | kCheckBox;
constexpr uint32_t kDropList = kChild | kVisible | kVScroll | kTabStop | kDropDownList;

// In this order: it is also the Tab order and the Z order. Positions and sizes in dialog
// units. Id 3000 is shared by the three controls that are never addressed.
constexpr std::array<ControlTemplate, 21> kControls = {{
    {3000, ControlClass::Static, "VornikSim 1.0", kStaticText, 300, 7, 100, 8},
    {4001, ControlClass::Button, "読込", kPushButton, 5, 5, 25, 14},
    {4002, ControlClass::Button, "保存", kPushButton, 32, 5, 25, 14},
    {4003, ControlClass::Button, "変換", kPushButton, 70, 5, 25, 14},
    {4004, ControlClass::Button, "START", kPushButton, 110, 5, 30, 14},
    {4019, ControlClass::Button, "STEP", kPushButton, 145, 5, 30, 14},
    {4006, ControlClass::Button, "RESET", kPushButton, 180, 5, 30, 14},
    {4008, ControlClass::Static, " ", kBoxedText, 305, 50, 25, 14},
    {4012, ControlClass::Static, "0", kBoxedText, 250, 50, 25, 14},
    {4013, ControlClass::Static, "0", kBoxedText, 360, 50, 25, 14},
    {4009, ControlClass::Button, "SW", kToggle, 305, 30, 25, 17},
    {4010, ControlClass::Button, "LEFT", kToggle, 250, 30, 25, 17},
    {4011, ControlClass::Button, "RIGHT", kToggle, 360, 30, 25, 17},
    {4014, ControlClass::ComboBox, "", kDropList, 250, 70, 50, 100},
    {4015, ControlClass::Button, "追加", kPushButton, 320, 70, 35, 14},
    {3000, ControlClass::Button, "Information", kChild | kVisible | kGroupBox, 250, 90, 140, 100},
    {4016, ControlClass::Static, "", kStaticText, 255, 105, 130, 80},
    {4017, ControlClass::Static, "", kChild | kVisible | kGroup | kStaticBlackRect, 250, 200, 100, 90},
    {4018, ControlClass::Button, "転送", kPushButton, 355, 260, 35, 28},
    {3000, ControlClass::Static, "Frame/bit", kStaticText, 355, 205, 35, 8},
    {4020, ControlClass::ComboBox, "", kDropList, 360, 220, 30, 50},
}};

}  // namespace

// A modal frame with caption and system menu, no minimise or maximise box, hidden until
// the dialog procedure centres and shows it.
const DialogTemplate MainDialogTemplate = {
    "MAINDLG", kPopup | kCaption | kSysMenu | kModalFrame | kSetFont, 0, 0, 400, 300,
    "VornikSim", "ＭＳ Ｐゴシック", 9, kControls,
};

}  // namespace vornik
