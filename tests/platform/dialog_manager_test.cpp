// The dialog manager: a dialog built from a template, its controls where the dialog units
// put them, what the user does with them arriving as messages, and the dialog's end.
#include "platform/dialog_manager.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/dialog_recorder.h"
#include "platform/internal/dialog_widgets.h"
#include "platform/internal/window_registry.h"
#include "platform/message_queue.h"
#include "platform/timers.h"
#include "platform/user_input.h"

namespace vornik::platform {
namespace {

using namespace vornik::style;
using testing::TheRecorder;
using Command = std::pair<uint16_t, uint16_t>;

// Control ids of the template; kText is given to two controls so that the lookup order by id can
// be checked.
enum : int {
  kPush = 101,
  kToggle = 102,
  kBoxed = 103,
  kList = 104,
  kFrame = 105,
  kText = 106,
  kBlack = 107,
  kSecondPush = 108,
};

constexpr uint32_t kPushStyle = kChild | kVisible | kTabStop | kDefPushButton;
// Positions and sizes are in dialog units, turned into pixels by Units below; the last entry
// repeats kText's id and is left out of the geometry test.
constexpr std::array<ControlTemplate, 9> kControls = {{
    {kPush, ControlClass::Button, "読込", kPushStyle, 5, 5, 25, 14},
    {kToggle, ControlClass::Button, "SW", kChild | kVisible | kTabStop | kPushLike | kCheckBox, 305, 30, 25, 17},
    {kBoxed, ControlClass::Static, "0", kChild | kVisible | kBorder | kGroup | kStaticCenter, 250, 50, 25, 14},
    {kList, ControlClass::ComboBox, "", kChild | kVisible | kVScroll | kTabStop | kDropDownList, 250, 70, 50, 100},
    {kFrame, ControlClass::Button, "Information", kChild | kVisible | kGroupBox, 250, 90, 140, 100},
    {kText, ControlClass::Static, "一行目\n二行目", kChild | kVisible | kGroup | kStaticLeft, 255, 105, 130, 80},
    {kBlack, ControlClass::Static, "", kChild | kVisible | kGroup | kStaticBlackRect, 250, 200, 100, 90},
    {kSecondPush, ControlClass::Button, "転送", kPushStyle, 355, 260, 35, 28},
    {kText, ControlClass::Static, "second of the id", kChild | kVisible | kStaticLeft, 1, 290, 20, 8},
}};

constexpr DialogTemplate kTemplate = {
    "TESTDLG", kPopup | kCaption | kSysMenu | kModalFrame | kSetFont, 0, 0, 400, 300,
    "テスト", "ＭＳ Ｐゴシック", 9, kControls,
};

// An arbitrary value passed through creation and expected back as the init message's lParam.
constexpr intptr_t kInitParam = 77;

class DialogTest : public ::testing::Test {
 protected:
  // Resets the shared queue and recorder before creating the dialog, then clears what creation
  // recorded, so each test sees only the messages its own actions cause.
  void SetUp() override {
    testing::ResetQueueAndRecorder();
    dialog = CreateDialogFromTemplate(kTemplate, testing::RecordingProcedure, kInitParam);
    ASSERT_TRUE(IsWindow(dialog));
    TheRecorder().received.clear();
  }
  void TearDown() override { DestroyWindow(dialog); }

  WindowHandle Control(int id) { return GetDlgItem(dialog, id); }
  // Lets every queued message reach the procedure and returns the commands among them.
  std::vector<Command> CommandsAfterProcessing() {
    // Clicks and choices are posted, so their commands appear only once pending messages are
    // processed here.
    ProcessPendingMessages();
    std::vector<Command> commands = TheRecorder().Commands();
    TheRecorder().received.clear();
    return commands;
  }

  WindowHandle dialog = WindowHandle::None;
};

// The dialog's average character size, worked out here as the template format defines it.
struct Units {
  explicit Units(const QFont& font) {
    const QFontMetrics metrics(font);
    // The average width of the 52 Latin letters, rounded to nearest by adding 26 before dividing:
    // an advance of 390 gives (390 + 26) / 52 = 8.
    x = (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") + 26) / 52;
    y = metrics.height();
  }
  // A horizontal unit is a quarter of x, rounded to the nearest pixel: with x = 8, X(250) = 500.
  int X(int units) const { return int(std::lround(units * x / 4.0)); }
  // A vertical unit is an eighth of y; lround rounds halves away from zero, so with y = 15, Y(300)
  // = lround(562.5) = 563.
  int Y(int units) const { return int(std::lround(units * y / 8.0)); }
  int x, y;
};

TEST_F(DialogTest, ControlsStandWhereTheDialogUnitsPutThem) {
  // The template names ＭＳ Ｐゴシック, yet the dialog must use IPAPGothic, whose metrics every expected
  // pixel value below depends on.
  EXPECT_EQ(DialogFontFamily(dialog), "IPAPGothic");
  const Units units(internal::WidgetOf(dialog)->font());
  const Rect client = GetClientRect(dialog);
  EXPECT_EQ(client.Width(), units.X(400));
  EXPECT_EQ(client.Height(), units.Y(300));

  for (const ControlTemplate& control : kControls) {
    // Control(kText) finds the first control with that id, so the second one has no geometry of
    // its own to check here.
    if (control.text == "second of the id") continue;
    SCOPED_TRACE(control.id);
    const QRect geometry = internal::WidgetOf(Control(control.id))->geometry();
    EXPECT_EQ(geometry.x(), units.X(control.x));
    EXPECT_EQ(geometry.y(), units.Y(control.y));
    EXPECT_EQ(geometry.width(), units.X(control.cx));
    if (control.controlClass != ControlClass::ComboBox) {  // its height is the closed box's
      EXPECT_EQ(geometry.height(), units.Y(control.cy));
    }
  }
}

TEST_F(DialogTest, TheMainDialogsGeometryLeavesRoomForTheEditor) {
  // The editor stands at 10, 40 pixels with 400 x 400; the control column starts at
  // 250 units, and the dialog is 300 units tall.
  const Units units(internal::WidgetOf(dialog)->font());
  EXPECT_GT(units.X(250), 10 + 400);
  EXPECT_GT(units.Y(300), 40 + 400);
  // The average character width itself must be at least 7 pixels.
  EXPECT_GE(units.x, 7);
}

TEST_F(DialogTest, InitComesBeforeTheReturnWithTheControlsInPlace) {
  // SetUp's dialog already exists; resetting again leaves the second dialog's messages as the only
  // ones recorded.
  testing::ResetQueueAndRecorder();
  bool controlsThere = false;
  TheRecorder().onMessage = [&](const Message& m) {
    // The handler runs inside CreateDialogFromTemplate, so finding the list here shows the
    // controls exist before init is delivered; returning 1 is the non-zero that puts the focus on
    // the first tab stop.
    if (m.id == kMsgInitDialog) controlsThere = IsWindow(GetDlgItem(m.target, kList));
    return intptr_t(1);
  };
  const WindowHandle other = CreateDialogFromTemplate(kTemplate, testing::RecordingProcedure, kInitParam);
  // Exactly one message by the time creation returns: init is delivered at once and nothing else
  // arrives.
  ASSERT_EQ(TheRecorder().received.size(), 1u);
  const Message& init = TheRecorder().received[0];
  EXPECT_EQ(init.target, other);
  EXPECT_EQ(init.id, kMsgInitDialog);
  EXPECT_EQ(init.wParam, 0u);
  EXPECT_EQ(init.lParam, kInitParam);
  EXPECT_TRUE(controlsThere);
  // Hidden until shown; the focus on the first tab stop, because init returned non-zero.
  EXPECT_FALSE(IsWindowVisible(other));
  EXPECT_EQ(internal::WidgetOf(other)->focusWidget(), internal::WidgetOf(GetDlgItem(other, kPush)));
  EXPECT_EQ(GetWindowText(other), "テスト");
  DestroyWindow(other);
}

TEST_F(DialogTest, ControlsAreFoundByIdInTemplateOrder) {
  const WindowHandle text = Control(kText);
  EXPECT_EQ(GetWindowText(text), "一行目\n二行目");  // the first of the two with that id
  EXPECT_EQ(GetDlgCtrlID(text), kText);
  // An unknown id, or no dialog at all, gives WindowHandle::None rather than failing.
  EXPECT_EQ(GetDlgItem(dialog, 9999), WindowHandle::None);
  EXPECT_EQ(GetDlgItem(WindowHandle::None, kText), WindowHandle::None);
}

TEST_F(DialogTest, APushButtonClickPostsItsCommandUnlessDisabled) {
  ClickControl(Control(kPush));
  EXPECT_EQ(CommandsAfterProcessing(), (std::vector<Command>{{kPush, kButtonClicked}}));

  EnableWindow(Control(kPush), false);
  EXPECT_FALSE(IsWindowEnabled(Control(kPush)));
  // A disabled button's click posts nothing; enabling it again restores it for later steps.
  ClickControl(Control(kPush));
  EXPECT_TRUE(CommandsAfterProcessing().empty());
  EnableWindow(Control(kPush), true);
  EXPECT_TRUE(IsWindowEnabled(Control(kPush)));
}

TEST_F(DialogTest, APushLikeCheckBoxChangesOnlyWhenTold) {
  const WindowHandle toggle = Control(kToggle);
  ClickControl(toggle);
  EXPECT_EQ(CommandsAfterProcessing(), (std::vector<Command>{{kToggle, kButtonClicked}}));
  // The click reports a command but the check stays 0: the state changes only through SetCheck.
  EXPECT_EQ(GetCheck(toggle), 0);

  SetCheck(toggle, 1);
  EXPECT_EQ(GetCheck(toggle), 1);
  // Setting the check from code posts no command.
  EXPECT_TRUE(CommandsAfterProcessing().empty());
  ClickControl(toggle);
  EXPECT_EQ(GetCheck(toggle), 1);
  SetCheck(toggle, 0);
  EXPECT_EQ(GetCheck(toggle), 0);
}

TEST_F(DialogTest, ADropDownListTakesEntriesAndReportsOnlyTheUsersChoice) {
  const WindowHandle list = Control(kList);
  // Trace: "seta" at 0 gives [seta]; "label:" at 0 gives [label:, seta]; -1 appends "wait" at
  // index 2; index 4 is beyond the count of 3, so that insert fails with -1.
  EXPECT_EQ(ComboInsertString(list, 0, "seta"), 0);
  EXPECT_EQ(ComboInsertString(list, 0, "label:"), 0);
  EXPECT_EQ(ComboInsertString(list, -1, "wait"), 2);  // -1 adds at the end
  EXPECT_EQ(ComboInsertString(list, 4, "beyond"), -1);
  EXPECT_EQ(ComboGetCount(list), 3);
  EXPECT_EQ(ComboGetCurSel(list), -1);  // inserting selects nothing
  EXPECT_EQ(ComboGetText(list, 1), "seta");
  // Reading an index past the last entry gives an empty string.
  EXPECT_EQ(ComboGetText(list, 3), "");

  ComboSetCurSel(list, 1);
  EXPECT_EQ(ComboGetCurSel(list), 1);
  EXPECT_EQ(GetWindowText(list), "seta");
  // A selection made from code posts no command; only the user's choice below does.
  EXPECT_TRUE(CommandsAfterProcessing().empty());

  ChooseComboEntry(list, 2);
  EXPECT_EQ(ComboGetCurSel(list), 2);
  EXPECT_EQ(CommandsAfterProcessing(), (std::vector<Command>{{kList, kComboSelChange}}));

  auto* box = internal::WidgetAs<QComboBox>(list);
  box->showPopup();
  box->hidePopup();
  // Opening and closing the drop-down each post a notification, in that order.
  EXPECT_EQ(CommandsAfterProcessing(), (std::vector<Command>{{kList, kComboDropDown}, {kList, kComboCloseUp}}));

  // An index out of range leaves nothing selected, so the selection reads -1.
  ComboSetCurSel(list, 7);
  EXPECT_EQ(ComboGetCurSel(list), -1);
}

TEST_F(DialogTest, EscapeAndEnterArriveAsCommandsAndCloseNothing) {
  // Shows the dialog so that key presses reach it.
  SetWindowPos(dialog, 0, 0, 100, 100, true);
  // The focus is on the list, not on a button, so Enter takes the dialog's own path.
  internal::WidgetOf(Control(kList))->setFocus();
  const struct {
    const char* key;
    uint16_t command;
  } cases[] = {{"Escape", kIdCancel}, {"Return", kIdOk}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    PressKey(dialog, c.key);
    // Both keys arrive as a command with kButtonClicked, and the dialog stays visible: closing is
    // left to the procedure.
    EXPECT_EQ(CommandsAfterProcessing(), (std::vector<Command>{{c.command, kButtonClicked}}));
    EXPECT_TRUE(IsWindowVisible(dialog));
  }
  // Enter on a focused push button clicks that button.
  internal::WidgetOf(Control(kSecondPush))->setFocus();
  PressKey(dialog, "Return");
  // Here Enter posts the focused button's own id instead of kIdOk.
  EXPECT_EQ(CommandsAfterProcessing(), (std::vector<Command>{{kSecondPush, kButtonClicked}}));
}

TEST_F(DialogTest, TheCloseBoxPostsCloseAndLeavesTheDialogOpen) {
  SetWindowPos(dialog, 0, 0, 100, 100, true);
  CloseWindowBox(dialog);
  ProcessPendingMessages();
  EXPECT_EQ(TheRecorder().Count(kMsgClose), 1);
  // The close box only posts kMsgClose; the dialog stays until its procedure destroys it.
  EXPECT_TRUE(IsWindowVisible(dialog));
}

// A static text wraps at blanks only, so "Z:00" stays whole at the end of a long line.
TEST(StaticTextTest, WrapsAtBlanksOnly) {
  internal::StaticControl label(nullptr);
  label.setFont(QFont(QStringLiteral("IPAPGothic")));
  label.setMargin(0);
  const QFontMetrics metrics(label.font());
  const int whole = metrics.horizontalAdvance(QStringLiteral("A:00 B:00 Z:00"));
  // Two pixels narrower than the whole first line, so that line must break once.
  label.resize(whole - 2, 200);
  label.show();
  label.SetWrapsAtBlanks(true);
  label.SetRawText("A:00 B:00 Z:00\nL: 03");
  // The shown text holds the break at the last blank that fits, while RawText keeps the string
  // exactly as it was set.
  EXPECT_EQ(label.text(), QStringLiteral("A:00 B:00\nZ:00\nL: 03"));
  EXPECT_EQ(label.RawText(), "A:00 B:00 Z:00\nL: 03");

  label.resize(whole + 2, 200);
  // The rewrap after a resize is checked only after pending messages are processed; two pixels
  // wider, the line fits whole again.
  platform::ProcessPendingMessages();
  EXPECT_EQ(label.text(), QStringLiteral("A:00 B:00 Z:00\nL: 03"));
}

TEST_F(DialogTest, ShowingTheDialogQueuesAPaint) {
  SetWindowPos(dialog, 0, 0, 100, 100, true);
  ProcessPendingMessages();
  EXPECT_EQ(TheRecorder().Count(kMsgPaint), 1);
}

TEST_F(DialogTest, StaticTextsKeepWhatWasSetAndShowLineBreaks) {
  const WindowHandle text = Control(kText);
  SetWindowText(text, "Vornik エミュレータ\r\n\r\nline");
  EXPECT_EQ(GetWindowText(text), "Vornik エミュレータ\r\n\r\nline");
  // GetWindowText returns the string as set, \r\n included, while the label shows each \r\n as a
  // single \n.
  EXPECT_EQ(internal::WidgetAs<QLabel>(text)->text(), QString::fromUtf8("Vornik エミュレータ\n\nline"));

  SetWindowText(Control(kPush), "PAUSE");
  EXPECT_EQ(GetWindowText(Control(kPush)), "PAUSE");
  SetWindowText(dialog, "prog.txt - VornikSim");
  EXPECT_EQ(GetWindowText(dialog), "prog.txt - VornikSim");
}

TEST_F(DialogTest, AStaticIsFilledInsideItsBorder) {
  const WindowHandle led = Control(kBoxed);
  FillControl(led, CreateSolidBrush(Rgb(255, 0, 0)));
  EXPECT_EQ(GetControlFill(led), Rgb(255, 0, 0));
  const QImage image = internal::WidgetOf(led)->grab().toImage();
  // Sampled at the middle, two pixels above the bottom edge, inside the border.
  EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 2), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 0));  // the border

  const Rect client = GetClientRect(led);
  // The client area is the grabbed image less one border pixel on each side.
  EXPECT_EQ(client.Width(), image.width() - 2);
  EXPECT_EQ(client.Height(), image.height() - 2);

  // A black-rectangle static reports a black fill without any FillControl call.
  EXPECT_EQ(GetControlFill(Control(kBlack)), Rgb(0, 0, 0));
  const QImage black = internal::WidgetOf(Control(kBlack))->grab().toImage();
  EXPECT_EQ(black.pixelColor(black.width() / 2, black.height() / 2), QColor(0, 0, 0));
}

TEST_F(DialogTest, SetWindowPosMovesAndShowsTheFrame) {
  // The centring of the main dialog: the frame measured while hidden is put back whole.
  const Rect client = GetClientRect(dialog);
  const Rect before = GetWindowRect(dialog);
  EXPECT_GE(before.Width(), client.Width());
  EXPECT_GE(before.Height(), client.Height());
  SetWindowPos(dialog, 20, 30, before.Width(), before.Height(), true);
  EXPECT_TRUE(IsWindowVisible(dialog));
  const Rect frame = GetWindowRect(dialog);
  EXPECT_EQ(frame.left, 20);
  EXPECT_EQ(frame.top, 30);
  EXPECT_EQ(frame.Width(), before.Width());
  EXPECT_EQ(frame.Height(), before.Height());
  // The frame includes decorations, so putting it back at the same size leaves the client area as
  // it was.
  EXPECT_EQ(GetClientRect(dialog).Width(), client.Width());
  EXPECT_EQ(GetClientRect(dialog).Height(), client.Height());

  const Rect desktop = GetDesktopRect();
  EXPECT_EQ(desktop.left, 0);
  EXPECT_GT(desktop.Width(), 0);
}

TEST_F(DialogTest, DestroyingTheDialogEndsItsControlsTimersAndMessagesAtOnce) {
  const WindowHandle push = Control(kPush);
  // A running timer and a posted message are both pending when the dialog is destroyed.
  SetTimer(dialog, 1, 10);
  Post({dialog, kMsgUser, 0, 0});
  DestroyWindow(dialog);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_FALSE(IsWindow(push));
  EXPECT_FALSE(HasTimer(dialog, 1));
  ProcessPendingMessages();
  // The message posted before destruction is never delivered.
  EXPECT_TRUE(TheRecorder().received.empty());
  // Nothing about a gone window answers any more, and nothing fails.
  ClickControl(push);
  SetWindowText(push, "x");
  EXPECT_EQ(GetWindowText(push), "");
  // Looking a control up on the destroyed dialog and counting its entries gives 0.
  EXPECT_EQ(ComboGetCount(Control(kList)), 0);
}

TEST(DialogBoxTest, RunsTheModalLoopUntilTheDialogIsDestroyed) {
  testing::ResetQueueAndRecorder();
  // The procedure closes the dialog on init and destroys it on close: the modal loop delivers the
  // posted kMsgClose, and the destruction ends the loop.
  TheRecorder().onMessage = [](const Message& m) {
    if (m.id == kMsgInitDialog) CloseWindowBox(m.target);  // the user closes it at once
    if (m.id == kMsgClose) DestroyWindow(m.target);
    return intptr_t(1);
  };
  EXPECT_EQ(DialogBox(kTemplate, testing::RecordingProcedure, 0), 0);
  EXPECT_EQ(TheRecorder().Count(kMsgClose), 1);
  // The first message recorded is init, so its target is the dialog that DialogBox created, now
  // gone.
  EXPECT_FALSE(IsWindow(TheRecorder().received.front().target));
}

}  // namespace
}  // namespace vornik::platform
