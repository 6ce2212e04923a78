// Platform-internal: how the toolkit's boxes and file dialogs are run. None of them runs a
// nested toolkit loop of its own: while one is open, our loop keeps taking and dispatching
// messages, as a box on Windows keeps dispatching the program's messages.
#pragma once

#include <Qt>

#include <vector>

#include "platform/window_handle.h"

class QDialog;

namespace vornik::platform::internal {

// Shows the box with the modality given and dispatches our queue until it is closed; true
// when it was accepted. The box may go while it is open (its owner destroyed by a
// dispatched message): then the answer is a cancel. So it is when a dialog of the program
// that was open when the box came up is destroyed meanwhile (the main dialog closed while
// a file dialog is open): nothing chosen would have a dialog left to go to. The caller
// deletes the box if it is still there. UI thread only.
bool RunWhileOpen(QDialog* box, Qt::WindowModality modality);

// The program's own top-level dialogs, in creation order. UI thread only.
std::vector<WindowHandle> TopLevelDialogs();

}  // namespace vornik::platform::internal
