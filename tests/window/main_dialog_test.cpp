// The main dialog as it opens, its routing of messages and commands, the editor's formats,
// the centring and the close.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "machine/machine_state.h"
#include "platform/timers.h"
#include "resources/message_table.h"
#include "resources/start_text.h"
#include "window/char_formats.h"
#include "window/main_dialog_fixture.h"

namespace vornik::testing {
namespace {

using platform::MakeCommandParam;

// Everything a user sees right after start.
TEST_F(MainDialogTest, StateRightAfterStart) {
  // A control id, the caption it must carry and whether it is enabled right after start.
  struct ButtonState {
    int id;
    const char* text;
    bool enabled;
  };
  // Before any translation the four run buttons START, STEP, RESET and 転送 are disabled, while the
  // file, translation, insertion and input buttons can be pressed.
  const ButtonState buttons[] = {
      {kIdStartPause, "START", false}, {kIdStep, "STEP", false}, {kIdReset, "RESET", false},
      {kIdTransfer, "転送", false},     {kIdLoad, "読込", true},   {kIdSave, "保存", true},
      {kIdTranslate, "変換", true},     {kIdInsert, "追加", true}, {kIdSwitch, "SW", true},
      {kIdLeft, "LEFT", true},          {kIdRight, "RIGHT", true},
  };
  for (const ButtonState& button : buttons) {
    SCOPED_TRACE(button.id);
    EXPECT_EQ(Text(button.id), button.text);
    EXPECT_EQ(Enabled(button.id), button.enabled);
  }
  // SW, LEFT and RIGHT all start unchecked; with SW unchecked the machine reads the switch as
  // released (1) and sees no obstacle.
  for (const int id : {kIdSwitch, kIdLeft, kIdRight}) EXPECT_EQ(platform::GetCheck(Control(id)), 0) << id;
  EXPECT_EQ(machineState.switchReleased.load(), 1);
  EXPECT_EQ(machineState.obstacleFlags.load(), 0u);

  const platform::WindowHandle instructions = Control(kIdInstructionList);
  EXPECT_EQ(platform::ComboGetCount(instructions), 60);
  EXPECT_EQ(platform::ComboGetCurSel(instructions), 0);
  EXPECT_EQ(platform::ComboGetText(instructions, 0), "label:");
  // The frames-per-bit choice lists "1", "2" and "3", with "1" selected.
  const platform::WindowHandle framesPerBit = Control(kIdFramesPerBit);
  ASSERT_EQ(platform::ComboGetCount(framesPerBit), 3);
  EXPECT_EQ(platform::ComboGetCurSel(framesPerBit), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(platform::ComboGetText(framesPerBit, i), std::to_string(i + 1));

  EXPECT_EQ(platform::GetControlFill(Control(kIdLedBox)), platform::Rgb(0, 0, 0));
  EXPECT_EQ(Text(kIdLeftPower), "0");
  EXPECT_EQ(Text(kIdRightPower), "0");
  EXPECT_EQ(Text(kIdInfoPanel), StartText);
  EXPECT_TRUE(StartText.starts_with("Vornik エミュレータ\n\n")) << StartText;
  EXPECT_EQ(platform::GetWindowText(dialog), "VornikSim");
  EXPECT_TRUE(platform::IsWindowVisible(dialog));

  // The editor is a child with id kIdEditor, starts empty, and its format is plain black at 200
  // twips.
  ASSERT_TRUE(platform::IsWindow(Editor()));
  EXPECT_EQ(platform::GetDlgCtrlID(Editor()), kIdEditor);
  EXPECT_EQ(EditorText(), "");
  const platform::CharFormat format = platform::EditorGetCharFormat(Editor(), 0);
  EXPECT_FALSE(format.bold || format.italic || format.underline || format.strikeOut);
  EXPECT_EQ(format.colour, platform::Rgb(0, 0, 0));
  EXPECT_EQ(format.heightTwips, 200);

  // Opening the dialog publishes the static context in CurrentContext and stores the dialog's
  // handles in it; transferRect takes the right and bottom of the transfer area's client
  // rectangle.
  EXPECT_EQ(CurrentContext.load(), &Context());
  EXPECT_EQ(Context().dialog, dialog);
  EXPECT_EQ(Context().infoPanel, Control(kIdInfoPanel));
  EXPECT_EQ(Context().transferArea, Control(kIdTransferArea));
  const platform::Rect area = platform::GetClientRect(Control(kIdTransferArea));
  EXPECT_EQ(Context().transferRect.right, area.right);
  EXPECT_EQ(Context().transferRect.bottom, area.bottom);
  EXPECT_GT(area.right, 0);
}

// The editor is placed in pixels, the controls in dialog units: with the dialog font the
// control column must still stand clear of the editor, and the top buttons above it.
TEST_F(MainDialogTest, TheEditorOverlapsNoControl) {
  const platform::Rect editor = platform::GetWindowRect(Editor());
  EXPECT_EQ(editor.Width(), 400);
  EXPECT_EQ(editor.Height(), 400);
  const int ids[] = {kIdVersionLabel, kIdLoad,       kIdSave,          kIdTranslate,  kIdStartPause, kIdStep,
                     kIdReset,        kIdLedBox,     kIdLeftPower,     kIdRightPower, kIdSwitch,     kIdLeft,
                     kIdRight,        kIdInsert,     kIdInstructionList, kIdInfoPanel, kIdTransferArea,
                     kIdTransfer,     kIdFramesPerBit};
  for (const int id : ids) {
    const platform::Rect control = platform::GetWindowRect(Control(id));
    // Comparisons use <= and >=, so a control whose edge touches the editor's edge still counts as
    // apart.
    const bool apart = control.right <= editor.left || control.left >= editor.right ||
                       control.bottom <= editor.top || control.top >= editor.bottom;
    EXPECT_TRUE(apart) << id << " at " << control.left << "," << control.top << " " << control.Width() << "x"
                       << control.Height();
  }
}

// Enter and Escape arrive as commands 1 and 2: not handled, the dialog stays open.
TEST_F(MainDialogTest, EnterAndEscapeLeaveTheDialogOpen) {
  for (const int id : {platform::kIdOk, platform::kIdCancel}) {
    Command(id);
    EXPECT_TRUE(platform::IsWindow(dialog)) << id;
    EXPECT_TRUE(platform::IsWindowVisible(dialog)) << id;
  }
}

// Commands of controls without an operation, and unknown messages, are not handled and
// change nothing that a user sees.
TEST_F(MainDialogTest, UnhandledCommandsAndMessagesReturnFalseAndChangeNothing) {
  // The modified flag is cleared first, so any edit made by a command would show up in
  // EditorGetModify below.
  SetEditorText("seta 1");
  platform::EditorSetModify(Editor(), false);
  const std::vector<std::string> before = {Text(kIdInfoPanel), Text(kIdLeftPower), EditorText(),
                                           platform::GetWindowText(dialog)};
  const int ids[] = {platform::kIdOk, platform::kIdCancel, kIdVersionLabel, kIdLedBox, kIdLeftPower, kIdInfoPanel,
                     kIdTransferArea, kIdFramesPerBit, 4005, 4007, 4021, 0xFFFF};
  for (const int id : ids) {
    // MainDialogProc is called directly, so its return value is checked; both notification codes 0
    // and 1 must be left unhandled.
    EXPECT_FALSE(MainDialogProc(dialog, platform::kMsgCommand, MakeCommandParam(uint16_t(id), 0), 0)) << id;
    EXPECT_FALSE(MainDialogProc(dialog, platform::kMsgCommand, MakeCommandParam(uint16_t(id), 1), 0)) << id;
  }
  // kMsgRunTransfer + 1 is the id just past the dialog's own message, so only the exact id is
  // handled.
  const uint32_t messages[] = {platform::kMsgNull, platform::kMsgUser, kMsgRunTransfer + 1};
  for (const uint32_t message : messages) {
    EXPECT_FALSE(MainDialogProc(dialog, message, 0, 0)) << message;
  }
  // Anything these calls posted is dispatched here, so its effect would show in the comparison.
  platform::ProcessPendingMessages();
  const std::vector<std::string> after = {Text(kIdInfoPanel), Text(kIdLeftPower), EditorText(),
                                          platform::GetWindowText(dialog)};
  EXPECT_EQ(after, before);
  EXPECT_FALSE(platform::EditorGetModify(Editor()));
  EXPECT_TRUE(prompts.messages.empty());
  for (const int id : {kIdSwitch, kIdLeft, kIdRight}) EXPECT_EQ(platform::GetCheck(Control(id)), 0) << id;
}

// Every button reaches its operation, whatever the notification code: the run commands meet
// the gate of an untranslated program, 読込 and 保存 ask for a file.
TEST_F(MainDialogTest, CommandsReachTheirOperations) {
  // A button id, the number of file dialogs it must ask for, and the text of its first message
  // box, or null when no box is checked.
  struct Route {
    int id;
    size_t fileRequests;
    const char* message;
  };
  const Route routes[] = {
      {kIdLoad, 1, nullptr},
      {kIdSave, 1, nullptr},
      {kIdStartPause, 0, "コードが完成していません"},
      {kIdReset, 0, "コードが完成していません"},
      {kIdStep, 0, "コードが完成していません"},
      {kIdTransfer, 0, "コードが完成していません"},
  };
  for (const Route& route : routes) {
    // Notification 0 and 5 must both reach the operation, because routing looks only at the
    // control id.
    for (const uint16_t notification : {uint16_t{0}, uint16_t{5}}) {
      SCOPED_TRACE(::testing::Message() << route.id << " notification " << notification);
      prompts.messages.clear();
      prompts.fileRequests.clear();
      // The call must report the command as handled; the follow-up messages it posts are then
      // dispatched before the prompts are counted.
      EXPECT_TRUE(MainDialogProc(dialog, platform::kMsgCommand, MakeCommandParam(uint16_t(route.id), notification), 0));
      platform::ProcessPendingMessages();
      EXPECT_EQ(prompts.fileRequests.size(), route.fileRequests);
      if (route.message != nullptr) {
        ASSERT_FALSE(prompts.messages.empty());
        EXPECT_EQ(prompts.messages[0].text, route.message);
      }
    }
  }
  prompts.messages.clear();
  // Translated last, after the four gated run commands have each shown the incomplete-code box.
  EXPECT_TRUE(Translate("ledon"));  // 変換 reached the translator
}

// The stop message reads its code from the low 16 bits of wParam.
TEST_F(MainDialogTest, TheStopMessageShowsTheMessageOfItsCode) {
  // With wParam 0x70003 only the low 16 bits count, so the code is 3 and the 0x7 above it is
  // ignored; stop codes index MessageTable from 18, so code 3 shows entry 21.
  Send(kMsgStopCode, 0x70003);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, MessageTable[18 + 3]);
  EXPECT_EQ(prompts.messages[0].title, "エラー発生");
}

TEST(CharFormatTest, ThreeFormatsDifferOnlyInBoldAndColour) {
  struct Case {
    CharFormatKind kind;
    bool bold;
    platform::Colour colour;
  };
  for (const Case& c : {Case{CharFormatKind::Plain, false, platform::Rgb(0, 0, 0)},
                        Case{CharFormatKind::Highlight, true, platform::Rgb(0, 0, 0)},
                        Case{CharFormatKind::Fault, true, platform::Rgb(255, 0, 0)}}) {
    const platform::CharFormat format = MakeCharFormat(c.kind);
    EXPECT_EQ(format.faceName, "ＭＳ ゴシック");
    // In CP932 the face name is 13 bytes: four full-width characters and the full-width Ｍ and Ｓ
    // take two bytes each, and the half-width space takes one.
    EXPECT_EQ(platform::Utf8ToCp932(format.faceName).size(), 13u);
    EXPECT_EQ(format.heightTwips, 200);
    EXPECT_EQ(format.bold, c.bold);
    EXPECT_FALSE(format.italic || format.underline || format.strikeOut);
    EXPECT_EQ(format.colour, c.colour);
    EXPECT_EQ(format.charSet, 128);
  }
}

// A format goes onto the selection only.
TEST_F(MainDialogTest, AFormatAppliesToTheSelection) {
  SetEditorText("seta 1\nledon\nledoff");
  platform::EditorSetSel(Editor(), 7, 12);
  ApplyCharFormat(Context(), CharFormatKind::Fault);
  EXPECT_EQ(LineMarks(), ".R.");
  platform::EditorSetSel(Editor(), 0, 6);
  ApplyCharFormat(Context(), CharFormatKind::Highlight);
  EXPECT_EQ(LineMarks(), "BR.");
  // An end of -1 selects the whole text.
  platform::EditorSetSel(Editor(), 0, -1);
  ApplyCharFormat(Context(), CharFormatKind::Plain);
  EXPECT_EQ(LineMarks(), "...");
  EXPECT_TRUE(prompts.messages.empty());
}

// When the editor refuses a format, ApplyCharFormat shows one box owned by the editor and returns;
// the text and the existing formats stay as they were.
TEST_F(MainDialogTest, ARefusedFormatIsReportedAndTheCallerGoesOn) {
  SetEditorText("ledon");
  platform::EditorRefuseCharFormats(Editor(), true);
  platform::EditorSetSel(Editor(), 0, -1);
  ApplyCharFormat(Context(), CharFormatKind::Fault);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "EM_SETCHARFORMAT失敗です");
  EXPECT_EQ(prompts.messages[0].title, "Error");
  EXPECT_EQ(prompts.messages[0].owner, Editor());
  EXPECT_EQ(prompts.messages[0].icon, platform::MessageIcon::None);
  EXPECT_EQ(LineMarks(), ".");
  EXPECT_EQ(EditorText(), "ledon");
}

// x = (desktop right - width) / 2, truncating toward zero: a dialog one pixel wider than
// the desktop stands at 0, three pixels wider at -1.
TEST_F(MainDialogTest, CentringTruncatesTowardZero) {
  // Worked cases with C++ division: width right + 1 gives -1 / 2 = 0; right + 3 gives -3 / 2 = -1;
  // right - 201 gives 201 / 2 = 100; right - 200 gives 100.
  const platform::Rect desktop = platform::GetDesktopRect();
  const int height = platform::GetWindowRect(dialog).Height();
  struct Case {
    int width;
    int x;
  };
  for (const Case& c : {Case{desktop.right + 1, 0}, Case{desktop.right + 3, -1}, Case{desktop.right - 201, 100},
                        Case{desktop.right - 200, 100}}) {
    SCOPED_TRACE(c.width);
    // The dialog is moved to 5,5 first, so the position checked below can only come from
    // CentreDialog; the size must stay as set.
    platform::SetWindowPos(dialog, 5, 5, c.width, height, true);
    CentreDialog(dialog);
    const platform::Rect frame = platform::GetWindowRect(dialog);
    EXPECT_EQ(frame.left, c.x);
    EXPECT_EQ(frame.top, (desktop.bottom - height) / 2);
    EXPECT_EQ(frame.Width(), c.width);
    EXPECT_EQ(frame.Height(), height);
  }
}

TEST_F(MainDialogTest, CloseDestroysTheDialogAndItsControls) {
  // The handles are taken before the close, so they can be checked after the dialog has destroyed
  // its children.
  const platform::WindowHandle editor = Editor();
  const platform::WindowHandle led = Control(kIdLedBox);
  Send(platform::kMsgClose);
  EXPECT_FALSE(platform::IsWindow(dialog));
  EXPECT_FALSE(platform::IsWindow(editor));
  EXPECT_FALSE(platform::IsWindow(led));
  EXPECT_TRUE(prompts.messages.empty());
}

// A worker that ended on a stop code is joined by the close even when the stop message has
// not been handled yet.
TEST_F(MainDialogTest, CloseJoinsAWorkerThatEndedOnAStopCode) {
  // A program of only err makes the worker stop on a stop code at once.
  ASSERT_TRUE(Translate("err"));
  // START, dispatching only up to it: the stop message must stay queued.
  const uintptr_t start = MakeCommandParam(kIdStartPause, 0);
  platform::Post({dialog, platform::kMsgCommand, start, 0});
  // The loop stops right after START has been dispatched, so the stop message that the worker
  // posts stays queued.
  for (platform::Message message; platform::GetMessage(message);) {
    platform::DispatchMessage(message);
    if (message.id == platform::kMsgCommand && message.wParam == start) break;
  }
  ASSERT_TRUE(Context().workerThread.joinable());
  // The wait is capped at 60 seconds, so a worker that never ends fails the test instead of
  // hanging it.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Context().workerActive.load()) {
    ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the worker never ended";
    std::this_thread::yield();
  }
  EXPECT_FALSE(Context().running);
  // The close is handled directly, ahead of the queued stop message, and must join the worker,
  // which is left joinable but inactive.
  EXPECT_TRUE(MainDialogProc(dialog, platform::kMsgClose, 0, 0));  // ahead of the stop message
  EXPECT_FALSE(Context().workerThread.joinable());
  EXPECT_FALSE(platform::IsWindow(dialog));
  // The queued stop message now reaches a destroyed dialog and must show no box.
  platform::ProcessPendingMessages();  // the stop message finds no dialog
  EXPECT_TRUE(prompts.messages.empty());
}

// Both a local context and the static one point their translator at their own lineTable, not at
// another context's.
TEST(WindowContextTest, TheTranslatorWorksOnTheContextsOwnLineTable) {
  WindowContext context;
  EXPECT_EQ(context.translator.lineTable, &context.lineTable);
  EXPECT_EQ(TheWindowContext().translator.lineTable, &TheWindowContext().lineTable);
}

// Releasing a context whose worker is still there stops and joins it instead of ending the
// process on a joinable thread.
TEST(WindowContextTest, ReleaseStopsAndJoinsAWorkerLeftRunning) {
  // The flag lives outside the block, so it can still be read after the context is destroyed.
  std::atomic<bool> workerEnded{false};
  {
    WindowContext context;
    AllocateLineTable(3, context.lineTable);
    context.running.store(true);
    // The worker leaves its loop only after running is cleared, so a true workerEnded after the
    // block proves that destroying the context cleared running and joined the worker before it
    // returned.
    context.workerThread = std::thread([&context, &workerEnded] {
      while (context.running.load()) std::this_thread::yield();
      workerEnded.store(true);
    });
  }
  EXPECT_TRUE(workerEnded.load());
}

}  // namespace
}  // namespace vornik::testing
