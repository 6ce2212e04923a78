// Platform-internal: the toolkit's open and save dialogs behind the prompts.
#pragma once

#include <optional>
#include <string>

#include "platform/prompts.h"

namespace vornik::platform::internal {

enum class FileDialogKind { Open, Save };

// Shows the file dialog of the request, without an owner, and runs our loop until it is
// closed. Returns the chosen path (UTF-8), or nothing when it was cancelled or ended
// because a dialog of the program went meanwhile. UI thread only.
std::optional<std::string> RunFileDialog(const FileDialogRequest& request, FileDialogKind kind);

}  // namespace vornik::platform::internal
