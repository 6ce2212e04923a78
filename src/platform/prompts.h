// Message boxes and file dialogs behind one interface: the toolkit's modal boxes for the
// program, a scripted implementation for tests. Modal boxes keep dispatching the message
// queue while they are open.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/window_handle.h"

namespace vornik::platform {

enum class MessageIcon { None, Information, Warning, Error };

struct FileFilter {
  std::string description;  // "Txt files(*.txt)"
  std::string pattern;      // "*.txt"
};

struct FileDialogRequest {
  std::string title;
  std::vector<FileFilter> filters;
  std::string defaultExtension;  // added to a name typed without one
  bool mustExist = false;        // open: only an existing file is accepted
  bool overwritePrompt = false;  // save: ask before an existing file is overwritten
  std::string proposedName;
};

class Prompts {
 public:
  virtual ~Prompts() = default;
  // Shows a modal box with an OK button and returns when it is closed.
  virtual void ShowMessage(WindowHandle owner, std::string_view text, std::string_view title,
                           MessageIcon icon) = 0;
  // The chosen path, or nothing when the dialog was cancelled.
  virtual std::optional<std::string> OpenFile(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> SaveFile(const FileDialogRequest& request) = 0;
};

// The implementation in use: the toolkit's, unless a test installed its own.
Prompts& CurrentPrompts();
// Installs an implementation (not owned); nullptr goes back to the toolkit's.
void SetPrompts(Prompts* prompts);

inline void MessageBox(WindowHandle owner, std::string_view text, std::string_view title, MessageIcon icon) {
  CurrentPrompts().ShowMessage(owner, text, title, icon);
}

}  // namespace vornik::platform
