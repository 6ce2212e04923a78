// Builds dialogs from templates and gives access to their controls by id.
#pragma once

#include <string>
#include <string_view>

#include "platform/window_handle.h"
#include "resources/dialog_template.h"

namespace vornik::platform {

// Builds the dialog and its controls from the template (dialog units converted with the
// dialog font's average character size, as the template format defines them), then calls
// the procedure with kMsgInitDialog (wParam 0, lParam initParam) before returning.
// The dialog is not shown until its procedure shows it (SetWindowPos with show).
WindowHandle CreateDialogFromTemplate(const DialogTemplate& dialogTemplate, DialogProcedure procedure,
                                      intptr_t initParam);

// Creates the dialog as above and runs the modal loop (GetMessage / DispatchMessage)
// until the dialog has been destroyed. Returns 0.
int DialogBox(const DialogTemplate& dialogTemplate, DialogProcedure procedure, intptr_t initParam);

// Destroys the window and all its children at once.
void DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);

// The first control of the dialog with that id, or None.
WindowHandle GetDlgItem(WindowHandle dialog, int id);
int GetDlgCtrlID(WindowHandle control);

// Rectangles in pixels: the window's frame in screen coordinates, and its client area
// (left and top 0). The desktop's rectangle is the primary screen's.
Rect GetWindowRect(WindowHandle window);
Rect GetClientRect(WindowHandle window);
Rect GetDesktopRect();
// Moves and sizes the window's frame (screen coordinates for a dialog, client coordinates
// of the parent for a control); shows it when show is true.
void SetWindowPos(WindowHandle window, int x, int y, int width, int height, bool show);
bool IsWindowVisible(WindowHandle window);

// Caption of a dialog, text of a control (UTF-8).
void SetWindowText(WindowHandle window, std::string_view text);
std::string GetWindowText(WindowHandle window);

void EnableWindow(WindowHandle window, bool enable);
bool IsWindowEnabled(WindowHandle window);

// Check state of a check box (0 or 1); a push-like check box changes only when told.
void SetCheck(WindowHandle button, int state);
int GetCheck(WindowHandle button);

// Drop-down-list combo boxes. Insert returns the index, or -1 when index is out of range.
int ComboInsertString(WindowHandle combo, int index, std::string_view text);
void ComboSetCurSel(WindowHandle combo, int index);
int ComboGetCurSel(WindowHandle combo);  // -1 when nothing is selected
int ComboGetCount(WindowHandle combo);
std::string ComboGetText(WindowHandle combo, int index);

// The colour that fills a static control (the LED box). A solid brush is just its colour.
struct Brush {
  Colour colour = 0;
};
inline Brush CreateSolidBrush(Colour colour) { return Brush{colour}; }
void FillControl(WindowHandle control, Brush brush);
Colour GetControlFill(WindowHandle control);

// Font face and size of the dialog font (tests check the layout against them).
std::string DialogFontFamily(WindowHandle dialog);

}  // namespace vornik::platform
