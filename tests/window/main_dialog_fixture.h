// Opens the real main dialog offscreen and drives it with the messages a user's actions
// produce; message boxes and file dialogs are answered by the scripted prompts. Each case
// starts from what a fresh process holds, so that the cases of one test program pass in one
// process as well as each in a process of its own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "machine/machine_state.h"
#include "machine/machine_wait.h"
#include "machine/program_memory.h"
#include "platform/cp932.h"
#include "platform/dialog_manager.h"
#include "platform/editor.h"
#include "platform/message_queue.h"
#include "platform/scripted_prompts.h"
#include "window/control_ids.h"
#include "window/main_dialog.h"
#include "window/window_context.h"

namespace vornik::testing {

// Puts back what the process keeps for the window's whole life as a fresh process has it: the
// window context (made anew in its place, so the static object and every pointer to it stay
// valid), CurrentContext, the machine, its program memory and the wait hook. Call it while no
// main dialog is open (a case's close has joined any worker).
inline void StartAsAFreshProcess() {
  WindowContext& context = TheWindowContext();
  std::destroy_at(&context);
  std::construct_at(&context);
  CurrentContext.store(nullptr);
  std::destroy_at(&machineState);
  std::construct_at(&machineState);
  programMemory = {};
  SetMachineWaitHook(nullptr);
}

class MainDialogTest : public ::testing::Test {
 protected:
  // Before every SetUp, a derived one's included.
  MainDialogTest() { StartAsAFreshProcess(); }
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

  // Puts the program into the editor and presses 変換. True when it translated; the boxes
  // shown on the way are forgotten.
  bool Translate(std::string_view utf8) {
    SetEditorText(utf8);
    prompts.messages.clear();
    Command(kIdTranslate);
    const bool translated = prompts.messages.size() == 1 && prompts.messages[0].title == "Congratulations";
    prompts.messages.clear();
    return translated;
  }

  // One mark per editor line from the formats of its characters (line ends not counted):
  // '.' plain black, 'B' bold black (the highlight), 'R' bold red (the fault),
  // '?' mixed or anything else, ' ' a line without characters.
  std::string LineMarks() {
    std::string marks;
    const int lineCount = platform::EditorLineCount(Editor());
    for (int line = 0; line < lineCount; ++line) {
      const int start = platform::EditorLineIndex(Editor(), line);
      const std::string bytes = platform::EditorGetLine(Editor(), line, 1 << 20);
      char mark = ' ';
      for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r') continue;
        const platform::CharFormat format = platform::EditorGetCharFormat(Editor(), start + int(i));
        char m = '?';
        if (!format.italic && !format.underline && !format.strikeOut) {
          if (!format.bold && format.colour == platform::Rgb(0, 0, 0)) m = '.';
          if (format.bold && format.colour == platform::Rgb(0, 0, 0)) m = 'B';
          if (format.bold && format.colour == platform::Rgb(255, 0, 0)) m = 'R';
        }
        mark = (mark == ' ' || mark == m) ? m : '?';
      }
      marks += mark;
    }
    return marks;
  }

  platform::ScriptedPrompts prompts;
  platform::WindowHandle dialog = platform::WindowHandle::None;
};

}  // namespace vornik::testing
