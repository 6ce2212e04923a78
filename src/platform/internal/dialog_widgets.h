// Platform-internal: the widgets that the dialog manager builds a dialog from. They turn
// what the user does into messages on the queue and do nothing else.
#pragma once

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/window_handle.h"

namespace vornik::platform::internal {

// A dialog: a top-level window (not a QDialog, so Escape closes nothing). The close box
// queues kMsgClose and leaves the window open; Escape queues the command kIdCancel;
// Enter clicks the push button that has the focus, or else queues kIdOk. Showing it
// queues a paint, as a window system does for a window that appears, and so does every
// repaint the window system asks of its window in sight: an expose (a window closing over
// it, uncovering), a resize, a restore from minimised. The toolkit's own repaints of the
// widgets (what the paint message's handling itself causes) queue nothing.
class DialogWidget : public QWidget {
 public:
  explicit DialogWidget(Qt::WindowFlags flags) : QWidget(nullptr, flags) {}
  void SetHandle(WindowHandle handle) { handle_ = handle; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PostCommand(int id) const;
  void WatchWindow();
  WindowHandle handle_ = WindowHandle::None;
  QPointer<QWindow> watched_;  // the window-system window whose exposes are watched
  bool exposed_ = false;       // whether it is in sight, as its last expose said
};

// A check box whose state changes only when it is told (SetCheck), never by a click.
template <typename Button>
class ManualCheckButton : public Button {
 public:
  using Button::Button;

 protected:
  void nextCheckState() override {}
};
using PushLikeCheckButton = ManualCheckButton<QPushButton>;
using PlainCheckButton = ManualCheckButton<QCheckBox>;

// A static control: a label that keeps the text exactly as it was set, shows CR LF and
// lone CR as line breaks, and can be filled with a colour inside its border. A wrapping
// static breaks its lines at blanks only, as a dialog's static text does: "Z:00" is never
// split after its colon.
class StaticControl : public QLabel {
 public:
  explicit StaticControl(QWidget* parent) : QLabel(parent) {}
  void SetRawText(std::string_view utf8);
  void SetWrapsAtBlanks(bool wraps);
  const std::string& RawText() const { return rawText_; }
  void SetFill(QColor colour);
  // The fill colour, or the background that shows without one.
  QColor Fill() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowText();

  std::string rawText_;
  QString shown_;  // the text with its line breaks, before wrapping
  bool wrapsAtBlanks_ = false;
  std::optional<QColor> fill_;
};

// A drop-down list. Its popup appearing and going report kComboDropDown and kComboCloseUp.
class ComboControl : public QComboBox {
 public:
  using Notify = std::function<void(uint16_t notification)>;
  ComboControl(QWidget* parent, Notify notify);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Notify notify_;
  QWidget* popup_ = nullptr;
  bool popupShown_ = false;
};

// Destroys every dialog the dialog manager built (the application is going away).
void DestroyAllDialogs();

}  // namespace vornik::platform::internal
