// The dialog manager: builds a dialog and its controls from a template and gives access
// to the controls by handle. Everything here runs on the UI thread.
#include "platform/dialog_manager.h"

#include <QAbstractScrollArea>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>

#include "platform/internal/dialog_units.h"
#include "platform/internal/dialog_widgets.h"
#include "platform/internal/utf8_text.h"
#include "platform/internal/window_registry.h"
#include "platform/message_queue.h"

namespace vornik::platform {
namespace {

using internal::FromUtf8;

using internal::BaseUnits;
using internal::WindowKind;

// Uses exclusive right and bottom edges (left plus width), not QRect::right(), which is one pixel
// less; a 100-pixel-wide rectangle at x 10 gives left 10 and right 110.
Rect ToRect(const QRect& r) { return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

QColor ToQColor(Colour colour) { return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

// Position and size in dialog units are converted axis by axis: x and cx with the horizontal base
// unit, y and cy with the vertical one.
QRect ControlGeometry(const ControlTemplate& control, const BaseUnits& base) {
  return QRect(internal::UnitsToPixelsX(control.x, base), internal::UnitsToPixelsY(control.y, base),
               internal::UnitsToPixelsX(control.cx, base), internal::UnitsToPixelsY(control.cy, base));
}

// What the user does with a control, as the dialog procedure sees it.
void PostCommand(WindowHandle dialog, int id, uint16_t notification) {
  // The control id goes into the low 16 bits of wParam and the notification code into the high
  // ones. The id is cut to 16 bits, and lParam is always 0.
  Post({dialog, kMsgCommand, MakeCommandParam(uint16_t(id), notification), 0});
}

// Sets kind for the registry along with the widget. The type bits of the style select a group box
// or a check box, and any other type becomes a push button.
QWidget* MakeButton(QWidget* parent, WindowHandle dialog, const ControlTemplate& control, WindowKind& kind) {
  const uint32_t type = control.style & style::kButtonTypeMask;
  // A group box returns here, before the clicked connection, so it never posts a command.
  if (type == style::kGroupBox) {
    kind = WindowKind::GroupBox;
    auto* box = new QGroupBox(FromUtf8(control.text), parent);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
  }
  QAbstractButton* button = nullptr;
  if (type == style::kCheckBox) {
    kind = WindowKind::CheckButton;
    if ((control.style & style::kPushLike) != 0) {
      button = new internal::PushLikeCheckButton(FromUtf8(control.text), parent);
    } else {
      button = new internal::PlainCheckButton(FromUtf8(control.text), parent);
    }
    button->setCheckable(true);
  } else {
    kind = WindowKind::PushButton;
    auto* push = new QPushButton(FromUtf8(control.text), parent);
    push->setAutoDefault(false);  // Enter is the dialog's to handle
    button = push;
  }
  const int id = control.id;
  // The id is captured by value because the template may be gone when the user clicks. Both check
  // boxes and push buttons report kButtonClicked.
  QObject::connect(button, &QAbstractButton::clicked, [dialog, id] { PostCommand(dialog, id, kButtonClicked); });
  return button;
}

// Statics never take focus, and their text is shown literally, with no rich text. A
// black-rectangle static only paints its fill and gets no text or wrapping.
QWidget* MakeStatic(QWidget* parent, const ControlTemplate& control) {
  auto* label = new internal::StaticControl(parent);
  label->setFocusPolicy(Qt::NoFocus);
  label->setTextFormat(Qt::PlainText);
  label->setMargin(0);
  label->setIndent(0);
  const uint32_t type = control.style & style::kStaticTypeMask;
  if (type == style::kStaticBlackRect) {
    label->SetFill(Qt::black);
    return label;
  }
  label->SetWrapsAtBlanks(true);
  // Text starts at the top in both cases; only a centred static centres it horizontally.
  label->setAlignment(type == style::kStaticCenter ? (Qt::AlignHCenter | Qt::AlignTop) : (Qt::AlignLeft | Qt::AlignTop));
  if ((control.style & style::kBorder) != 0) {
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setLineWidth(1);
  }
  // The raw UTF-8 is kept as given so that GetWindowText returns it unchanged.
  label->SetRawText(control.text);
  return label;
}

// The combo gets a callback for its drop-down and close-up notifications, so all three combo
// notifications reach the dialog as commands with this control's id.
QWidget* MakeCombo(QWidget* parent, WindowHandle dialog, const ControlTemplate& control) {
  const int id = control.id;
  auto* combo = new internal::ComboControl(parent, [dialog, id](uint16_t note) { PostCommand(dialog, id, note); });
  combo->setEditable(false);
  // Only a choice by the user reports a selection change; setting it from code does not.
  QObject::connect(combo, &QComboBox::activated, [dialog, id] { PostCommand(dialog, id, kComboSelChange); });
  return combo;
}

void CreateControl(QWidget* parent, WindowHandle dialog, const ControlTemplate& control, const BaseUnits& base) {
  WindowKind kind = WindowKind::Other;
  QWidget* widget = nullptr;
  QRect geometry = ControlGeometry(control, base);
  switch (control.controlClass) {
    case ControlClass::Button:
      widget = MakeButton(parent, dialog, control, kind);
      break;
    case ControlClass::Static:
      kind = WindowKind::Static;
      widget = MakeStatic(parent, control);
      break;
    case ControlClass::ComboBox: {
      kind = WindowKind::ComboBox;
      widget = MakeCombo(parent, dialog, control);
      // The template's height includes the dropped list; the box itself is one line high.
      // A scrolling list of that height, not a menu of every entry as some styles show.
      widget->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
      // Example: the template gives 100 pixels, the box is 22 high and the font line is 16 (an
      // item is 18). That gives (100 - 22) / 18 = 4 visible items, and the box becomes 22 high.
      const int boxHeight = widget->sizeHint().height();
      const int itemHeight = std::max(1, QFontMetrics(parent->font()).height() + 2);
      static_cast<QComboBox*>(widget)->setMaxVisibleItems(std::max(1, (geometry.height() - boxHeight) / itemHeight));
      geometry.setHeight(boxHeight);
      break;
    }
  }
  // Statics and group boxes keep NoFocus. Other controls get StrongFocus (tab and click) only with
  // the tab-stop style. Without it they get ClickFocus, so FocusFirstTabStop passes them over.
  if (kind != WindowKind::Static && kind != WindowKind::GroupBox) {
    widget->setFocusPolicy((control.style & style::kTabStop) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
  }
  widget->setGeometry(geometry);
  // Made visible under a still-hidden dialog, a control appears when the dialog is shown.
  widget->setVisible((control.style & style::kVisible) != 0);
  internal::RegisterWindow(widget, dialog, control.id, kind);
}

// The title bar shows only a title unless the template asks for the system menu, which also adds
// the close button.
Qt::WindowFlags DialogFlags(uint32_t dialogStyle) {
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if ((dialogStyle & style::kSysMenu) != 0) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  }
  return flags;
}

// The frame around a top-level window's client area, as far as the window system has
// told it (before a window is first shown, a window manager may not have told yet).
QMargins FrameMargins(const QWidget* window) {
  // Until the native window exists there are no margins, so the frame and client rectangles are
  // the same.
  const QWindow* handle = window->windowHandle();
  return handle != nullptr ? handle->frameMargins() : QMargins();
}

// Puts a top-level window's frame at the rectangle (screen coordinates).
void PlaceFrame(QWidget* window, const QRect& frame) {
  // Example: a 300 by 200 frame at (50, 40) with margins 8, 31, 8, 8 (left, top, right, bottom)
  // gives a 284 by 161 client area at (58, 71). A frame smaller than its margins gives a size of
  // 0, not a negative one.
  const QMargins margins = FrameMargins(window);
  const QRect client(frame.left() + margins.left(), frame.top() + margins.top(),
                     std::max(0, frame.width() - margins.left() - margins.right()),
                     std::max(0, frame.height() - margins.top() - margins.bottom()));
  // Qt clamps setGeometry to the minimum and maximum sizes. A fixed-size window therefore gets its
  // fixed size changed first, or it would keep its old size.
  if (window->minimumSize() == window->maximumSize()) {
    window->setFixedSize(client.size());  // a dialog frame: the user does not resize it
  }
  window->setGeometry(client);
}

// StrongFocus includes TabFocus and ClickFocus does not. isVisibleTo checks visibility relative to
// the dialog, so this works while the dialog is still hidden.
void FocusFirstTabStop(WindowHandle dialog) {
  QWidget* dialogWidget = internal::WidgetOf(dialog);
  for (const WindowHandle child : internal::ChildrenOf(dialog)) {
    QWidget* widget = internal::WidgetOf(child);
    if ((widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isEnabled() && widget->isVisibleTo(dialogWidget)) {
      widget->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

}  // namespace

// The steps are ordered: the font is set before base units are measured from it, the client size
// before the native window is created, and the controls are registered before the procedure sees
// kMsgInitDialog.
WindowHandle CreateDialogFromTemplate(const DialogTemplate& dialogTemplate, DialogProcedure procedure,
                                      intptr_t initParam) {
  auto* dialog = new internal::DialogWidget(DialogFlags(dialogTemplate.style));
  if ((dialogTemplate.style & style::kSetFont) != 0) {
    dialog->setFont(internal::DialogFont(dialogTemplate.fontFace, dialogTemplate.fontPoints));
  }
  const BaseUnits base = internal::DialogBaseUnits(dialog->font());
  dialog->setWindowTitle(FromUtf8(dialogTemplate.caption));
  // The template gives the client area, and the frame goes around it. The window exists
  // from here on (hidden), so its frame counts in its window rectangle before it is shown.
  dialog->setFixedSize(internal::UnitsToPixelsX(dialogTemplate.cx, base),
                       internal::UnitsToPixelsY(dialogTemplate.cy, base));
  // Once the window exists, the frame margins can be known, so the template position is used for
  // the frame and the client area lies inside it.
  dialog->winId();  // creates the window (hidden)
  const QMargins margins = FrameMargins(dialog);
  PlaceFrame(dialog, QRect(internal::UnitsToPixelsX(dialogTemplate.x, base),
                           internal::UnitsToPixelsY(dialogTemplate.y, base),
                           dialog->width() + margins.left() + margins.right(),
                           dialog->height() + margins.top() + margins.bottom()));

  // A dialog has no parent and id 0. The widget keeps the handle so that its close and key events
  // post messages addressed to it.
  const WindowHandle handle = internal::RegisterWindow(dialog, WindowHandle::None, 0, WindowKind::Dialog, procedure);
  dialog->SetHandle(handle);
  for (const ControlTemplate& control : dialogTemplate.controls) {
    CreateControl(dialog, handle, control, base);
  }
  // A nonzero return from the procedure asks for default focus; with no procedure the default
  // applies. The procedure may destroy the dialog while it initialises, and then None is returned.
  const intptr_t focusDefault = procedure != nullptr ? procedure(handle, kMsgInitDialog, 0, initParam) : 1;
  if (!IsWindow(handle)) {
    return WindowHandle::None;
  }
  if (focusDefault != 0) {
    FocusFirstTabStop(handle);
  }
  return handle;
}

int DialogBox(const DialogTemplate& dialogTemplate, DialogProcedure procedure, intptr_t initParam) {
  const WindowHandle dialog = CreateDialogFromTemplate(dialogTemplate, procedure, initParam);
  Message message;
  while (IsWindow(dialog)) {
    // GetMessage returning false means a quit message was taken.
    if (!GetMessage(message)) {
      // A quit ends the modal loop; it stays queued for whoever loops outside.
      Post(message);
      DestroyWindow(dialog);
      break;
    }
    DispatchMessage(message);
  }
  return 0;
}

// An unknown or already destroyed handle is ignored.
void DestroyWindow(WindowHandle window) {
  const internal::WindowRecord* record = internal::FindWindow(window);
  if (record == nullptr) {
    return;
  }
  // The widget pointer is taken from the record before unregistering, since the record goes with
  // it. A QPointer turns null if the widget was already deleted, so the delete below is skipped
  // then.
  const QPointer<QWidget> widget = record->widget;
  // The handles (and their timers) go first, so nothing reaches them from here on.
  internal::UnregisterWindow(window);
  if (widget) {
    widget->hide();
    // Deleting a Qt widget also deletes its child widgets, which are the dialog's controls.
    delete widget.data();
  }
}

bool IsWindow(WindowHandle window) { return internal::FindWindow(window) != nullptr; }

// A linear scan over the dialog's children; with duplicate ids the first one ChildrenOf yields
// wins.
WindowHandle GetDlgItem(WindowHandle dialog, int id) {
  for (const WindowHandle child : internal::ChildrenOf(dialog)) {
    if (internal::FindWindow(child)->id == id) {
      return child;
    }
  }
  return WindowHandle::None;
}

int GetDlgCtrlID(WindowHandle control) {
  const internal::WindowRecord* record = internal::FindWindow(control);
  return record != nullptr ? record->id : 0;
}

// For a top-level window, geometry() is the client area in screen coordinates, so adding the
// margins gives the frame. A control is mapped to screen coordinates from its top-left corner.
Rect GetWindowRect(WindowHandle window) {
  const QWidget* widget = internal::WidgetOf(window);
  if (widget == nullptr) {
    return {};
  }
  if (widget->isWindow()) {
    return ToRect(widget->geometry().marginsAdded(FrameMargins(widget)));
  }
  return ToRect(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

// Example: a bordered static 100 by 20 with a 1-pixel box frame has a 98 by 18 client area. A
// scroll area reports its viewport, which excludes scroll bars and frame.
Rect GetClientRect(WindowHandle window) {
  const QWidget* widget = internal::WidgetOf(window);
  if (widget == nullptr) {
    return {};
  }
  // The client area lies inside the border and the scroll bars.
  QSize size = widget->size();
  if (const auto* scrollArea = qobject_cast<const QAbstractScrollArea*>(widget)) {
    size = scrollArea->viewport()->size();
  } else if (const auto* frame = qobject_cast<const QFrame*>(widget)) {
    size = frame->contentsRect().size();
  }
  return Rect{0, 0, size.width(), size.height()};
}

Rect GetDesktopRect() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With no primary screen, the desktop is an all-zero rectangle.
  return screen != nullptr ? ToRect(screen->geometry()) : Rect{};
}

// For a dialog, width and height include the frame, and PlaceFrame subtracts it. A control is
// placed in its parent's client coordinates as given.
void SetWindowPos(WindowHandle window, int x, int y, int width, int height, bool show) {
  QWidget* widget = internal::WidgetOf(window);
  if (widget == nullptr) {
    return;
  }
  if (widget->isWindow()) {
    PlaceFrame(widget, QRect(x, y, width, height));
  } else {
    widget->setGeometry(x, y, width, height);
  }
  if (show) {
    // A window that appears comes up on top; one already shown is brought there.
    const bool wasVisible = widget->isVisible();
    widget->show();
    if (wasVisible) {
      widget->raise();
    }
  }
}

bool IsWindowVisible(WindowHandle window) {
  const QWidget* widget = internal::WidgetOf(window);
  return widget != nullptr && widget->isVisible();
}

// StaticControl is checked first so that its raw text is kept and wrapped by the control itself. A
// dialog, being a top-level window, gets a new caption. Other widgets are left unchanged.
void SetWindowText(WindowHandle window, std::string_view text) {
  QWidget* widget = internal::WidgetOf(window);
  if (widget == nullptr) {
    return;
  }
  if (auto* label = dynamic_cast<internal::StaticControl*>(widget)) {
    label->SetRawText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(FromUtf8(text));
  } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
    box->setTitle(FromUtf8(text));
  } else if (widget->isWindow()) {
    widget->setWindowTitle(FromUtf8(text));
  }
  // A drop-down list shows its selection, and the editor has its own interface.
}

// A static returns its text exactly as it was set, line breaks included. Other widgets return Qt's
// text converted to UTF-8, and anything unmatched returns its window title.
std::string GetWindowText(WindowHandle window) {
  const QWidget* widget = internal::WidgetOf(window);
  if (widget == nullptr) {
    return {};
  }
  if (const auto* label = dynamic_cast<const internal::StaticControl*>(widget)) {
    return label->RawText();
  }
  QString text;
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    text = button->text();
  } else if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
    text = box->title();
  } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
    text = combo->currentText();
  } else if (const auto* edit = qobject_cast<const QTextEdit*>(widget)) {
    text = edit->toPlainText();
  } else {
    text = widget->windowTitle();
  }
  return text.toStdString();
}

void EnableWindow(WindowHandle window, bool enable) {
  if (QWidget* widget = internal::WidgetOf(window)) {
    widget->setEnabled(enable);
  }
}

bool IsWindowEnabled(WindowHandle window) {
  // The window's own state, whatever its parent's.
  const QWidget* widget = internal::WidgetOf(window);
  // isEnabled would also be false under a disabled parent; WA_ForceDisabled is set only when this
  // widget itself is disabled.
  return widget != nullptr && !widget->testAttribute(Qt::WA_ForceDisabled);
}

// Any nonzero state checks the box. setChecked does not emit clicked, so no command is posted.
// Widgets that are not check boxes are left alone.
void SetCheck(WindowHandle button, int state) {
  const internal::WindowRecord* record = internal::FindWindow(button);
  if (record != nullptr && record->kind == WindowKind::CheckButton) {
    if (auto* check = qobject_cast<QAbstractButton*>(record->widget.data())) {
      check->setChecked(state != 0);
    }
  }
}

int GetCheck(WindowHandle button) {
  const internal::WindowRecord* record = internal::FindWindow(button);
  const auto* check = record != nullptr && record->kind == WindowKind::CheckButton
                          ? qobject_cast<const QAbstractButton*>(record->widget.data())
                          : nullptr;
  return check != nullptr && check->isChecked() ? 1 : 0;
}

// Valid indexes run from -1 to the count. With three items, index 3 appends and index 4 returns
// -1.
int ComboInsertString(WindowHandle combo, int index, std::string_view text) {
  auto* box = internal::WidgetAs<QComboBox>(combo);
  if (box == nullptr || index < -1 || index > box->count()) {
    return -1;
  }
  const int at = index == -1 ? box->count() : index;  // -1 adds at the end
  const bool nothingSelected = box->currentIndex() < 0;
  box->insertItem(at, FromUtf8(text));
  // Qt makes the first item current when one is inserted into an empty combo.
  if (nothingSelected) {
    box->setCurrentIndex(-1);  // inserting selects nothing, not even into an empty list
  }
  return at;
}

// An out-of-range index clears the selection. This does not emit activated, so the dialog gets no
// selection-change command.
void ComboSetCurSel(WindowHandle combo, int index) {
  if (auto* box = internal::WidgetAs<QComboBox>(combo)) {
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
  }
}

int ComboGetCurSel(WindowHandle combo) {
  const auto* box = internal::WidgetAs<QComboBox>(combo);
  return box != nullptr ? box->currentIndex() : -1;
}

int ComboGetCount(WindowHandle combo) {
  const auto* box = internal::WidgetAs<QComboBox>(combo);
  return box != nullptr ? box->count() : 0;
}

std::string ComboGetText(WindowHandle combo, int index) {
  const auto* box = internal::WidgetAs<QComboBox>(combo);
  if (box == nullptr || index < 0 || index >= box->count()) {
    return {};
  }
  return box->itemText(index).toStdString();
}

// Only static controls take a fill, and other controls ignore it. Setting the same colour again
// causes no repaint.
void FillControl(WindowHandle control, Brush brush) {
  if (auto* label = dynamic_cast<internal::StaticControl*>(internal::WidgetOf(control))) {
    label->SetFill(ToQColor(brush.colour));
  }
}

// A static that was never filled reports its palette background. Any other control reports 0.
Colour GetControlFill(WindowHandle control) {
  const auto* label = dynamic_cast<const internal::StaticControl*>(internal::WidgetOf(control));
  if (label == nullptr) {
    return 0;
  }
  const QColor fill = label->Fill();
  return Rgb(uint8_t(fill.red()), uint8_t(fill.green()), uint8_t(fill.blue()));
}

std::string DialogFontFamily(WindowHandle dialog) {
  const QWidget* widget = internal::WidgetOf(dialog);
  // QFontInfo reports the family actually matched, which can differ from the face the template
  // asked for.
  return widget != nullptr ? QFontInfo(widget->font()).family().toStdString() : std::string();
}

namespace internal {

// Only top-level dialog widgets are destroyed here; their controls go with them.
void DestroyAllDialogs() {
  for (const WindowHandle window : AllWindows()) {
    if (dynamic_cast<DialogWidget*>(WidgetOf(window)) != nullptr) {
      DestroyWindow(window);
    }
  }
}

}  // namespace internal
}  // namespace vornik::platform
