// Prompts for tests: records every box and dialog and answers as the test says.
#pragma once

#include <deque>
#include <functional>

#include "platform/prompts.h"

namespace vornik::platform {

struct ShownMessage {
  WindowHandle owner;
  std::string text;
  std::string title;
  MessageIcon icon;
};

class ScriptedPrompts : public Prompts {
 public:
  ScriptedPrompts();  // installs itself
  ~ScriptedPrompts() override;  // goes back to the toolkit's prompts

  void ShowMessage(WindowHandle owner, std::string_view text, std::string_view title,
                   MessageIcon icon) override;
  std::optional<std::string> OpenFile(const FileDialogRequest& request) override;
  std::optional<std::string> SaveFile(const FileDialogRequest& request) override;

  std::vector<ShownMessage> messages;
  std::vector<FileDialogRequest> fileRequests;
  // Answers of the next file dialogs, in order; an empty entry (or none left) cancels.
  std::deque<std::optional<std::string>> fileAnswers;
  // Runs while a box is "open", e.g. to dispatch queued messages as a modal box would.
  std::function<void(const ShownMessage&)> whileShown;
};

}  // namespace vornik::platform
