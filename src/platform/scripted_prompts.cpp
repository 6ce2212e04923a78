// Prompts for tests: every box and file dialog is recorded and answered from the script.
#include "platform/scripted_prompts.h"

namespace vornik::platform {
namespace {

std::optional<std::string> NextAnswer(std::deque<std::optional<std::string>>& answers) {
  if (answers.empty()) {
    return std::nullopt;
  }
  std::optional<std::string> answer = std::move(answers.front());
  answers.pop_front();
  if (answer && answer->empty()) {
    return std::nullopt;  // no file dialog returns an empty path: it counts as a cancel
  }
  return answer;
}

}  // namespace

ScriptedPrompts::ScriptedPrompts() { SetPrompts(this); }

ScriptedPrompts::~ScriptedPrompts() {
  if (&CurrentPrompts() == this) {
    SetPrompts(nullptr);
  }
}

void ScriptedPrompts::ShowMessage(WindowHandle owner, std::string_view text, std::string_view title,
                                  MessageIcon icon) {
  const ShownMessage shown{owner, std::string(text), std::string(title), icon};
  messages.push_back(shown);
  if (whileShown) {
    whileShown(shown);  // a copy: the hook may show further boxes
  }
}

std::optional<std::string> ScriptedPrompts::OpenFile(const FileDialogRequest& request) {
  fileRequests.push_back(request);
  return NextAnswer(fileAnswers);
}

std::optional<std::string> ScriptedPrompts::SaveFile(const FileDialogRequest& request) {
  fileRequests.push_back(request);
  return NextAnswer(fileAnswers);
}

}  // namespace vornik::platform
