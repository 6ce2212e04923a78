// What a user does, performed through the toolkit itself, for tests that check the path
// from a real widget event to the message queue.
#pragma once

#include <string_view>

#include "platform/window_handle.h"

namespace vornik::platform {

// Clicks the button as a mouse would.
void ClickControl(WindowHandle button);
// Chooses a combo box entry as a user would (a selection-change notification follows).
void ChooseComboEntry(WindowHandle combo, int index);
// Types the UTF-8 text into the focused editor key by key, as the keyboard would.
void TypeIntoEditor(WindowHandle editor, std::string_view utf8);
// Pastes the UTF-8 text from the clipboard into the editor at its selection.
void PasteIntoEditor(WindowHandle editor, std::string_view utf8);
// Presses a key in the dialog: "Escape", "Return", "Backspace".
void PressKey(WindowHandle window, std::string_view key);
// Clicks the window's close box.
void CloseWindowBox(WindowHandle window);

}  // namespace vornik::platform
