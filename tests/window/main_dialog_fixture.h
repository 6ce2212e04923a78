// Opens the real main dialog offscreen and drives it with the messages a user's actions
// produce; message boxes and file dialogs are answered by the scripted prompts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/cp932.h"
#include "platform/dialog_manager.h"
#include "platform/editor.h"
#include "platform/message_queue.h"
#include "platform/scripted_prompts.h"
#include "window/control_ids.h"
#include "window/main_dialog.h"
#include "window/window_context.h"

namespace vornik::testing {

class MainDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog = OpenMainDialog();
    ASSERT_TRUE(platform::IsWindow(dialog));
    platform::ProcessPendingMessages();
    prompts.messages.clear();
  }
  void TearDown() override {
    if (platform::IsWindow(dialog)) {
      Send(platform::kMsgClose);
    }
  }

  WindowContext& Context() { return TheWindowContext(); }
  platform::WindowHandle Control(int id) { return platform::GetDlgItem(dialog, id); }
  platform::WindowHandle Editor() { return Context().editor; }

  // Posts a message to the dialog and dispatches everything that follows from it.
  void Send(uint32_t message, uintptr_t wParam = 0) {
    platform::Post({dialog, message, wParam, 0});
    platform::ProcessPendingMessages();
  }
  // A click on a control: the command with that id.
  void Command(int id, uint16_t notification = platform::kButtonClicked) {
    Send(platform::kMsgCommand, platform::MakeCommandParam(uint16_t(id), notification));
  }

  // Editor text in and out as UTF-8 (the editor itself holds CP932 bytes).
  void SetEditorText(std::string_view utf8) {
    platform::EditorSetText(Editor(), platform::Utf8ToCp932(utf8));
  }
  std::string EditorText() { return platform::Cp932ToUtf8(platform::EditorGetText(Editor())); }
  std::string Text(int id) { return platform::GetWindowText(Control(id)); }
  bool Enabled(int id) { return platform::IsWindowEnabled(Control(id)); }

  platform::ScriptedPrompts prompts;
  platform::WindowHandle dialog = platform::WindowHandle::None;
};

}  // namespace vornik::testing
