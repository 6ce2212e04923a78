// The dialog's widgets: user actions become messages on the queue.
#include "platform/internal/dialog_widgets.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>

#include "platform/internal/window_registry.h"
#include "platform/message_queue.h"

namespace vornik::platform::internal {

void DialogWidget::closeEvent(QCloseEvent* event) {
  // Only the dialog procedure closes the dialog, by destroying it.
  event->ignore();
  Post({handle_, kMsgClose, 0, 0});
}

void DialogWidget::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      PostCommand(kIdCancel);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // Keys reach the dialog when the focused control did not take them.
      QWidget* focus = focusWidget();
      const WindowRecord* record = FindWindow(HandleOf(focus));
      auto* button = record != nullptr && record->kind == WindowKind::PushButton ? qobject_cast<QAbstractButton*>(focus)
                                                                                 : nullptr;
      if (button != nullptr) {
        button->click();
      } else {
        PostCommand(kIdOk);
      }
      return;
    }
    default:
      QWidget::keyPressEvent(event);
  }
}

void DialogWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  WatchWindow();
  Invalidate(handle_);
}

// The window-system events arrive at the widget's window, not at the widget. Shown, the
// widget has its window; a new one (the old one destroyed) is watched instead.
void DialogWidget::WatchWindow() {
  QWindow* window = windowHandle();
  if (window == nullptr || window == watched_) {
    return;
  }
  if (watched_) {
    watched_->removeEventFilter(this);
  }
  watched_ = window;
  exposed_ = window->isExposed();
  window->installEventFilter(this);
}

bool DialogWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watched_) {
    const QWindow& window = *watched_;
    bool repaint = false;
    switch (event->type()) {
      case QEvent::Expose: {
        // Coming into sight is the window appearing, which its show has queued a paint for
        // already; going out of sight paints nothing. Parts of a window in sight that come
        // into sight again (a window over it closed or moved away) are repainted.
        const bool wasExposed = exposed_;
        exposed_ = window.isExposed();
        repaint = wasExposed && exposed_;
        break;
      }
      case QEvent::Resize:
        repaint = exposed_;
        break;
      case QEvent::WindowStateChange:
        repaint = (window.windowStates() & Qt::WindowMinimized) == 0;
        break;
      default:
        break;
    }
    if (repaint) {
      Invalidate(handle_);
    }
  }
  return QWidget::eventFilter(watched, event);
}

void DialogWidget::PostCommand(int id) const {
  Post({handle_, kMsgCommand, MakeCommandParam(uint16_t(id), kButtonClicked), 0});
}

void StaticControl::SetRawText(std::string_view utf8) {
  rawText_.assign(utf8);
  QString shown = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  shown_ = shown;
  ShowText();
}

void StaticControl::SetWrapsAtBlanks(bool wraps) {
  wrapsAtBlanks_ = wraps;
  ShowText();
}

void StaticControl::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  if (wrapsAtBlanks_) ShowText();
}

// Greedy wrapping at blanks: a line takes words while they fit; a word wider than the
// control stands alone on its line.
void StaticControl::ShowText() {
  if (!wrapsAtBlanks_) {
    setText(shown_);
    return;
  }
  const QFontMetrics metrics(font());
  const int width = contentsRect().width();
  QStringList lines;
  for (const QString& paragraph : shown_.split(QLatin1Char('\n'))) {
    QString line;
    for (const QString& word : paragraph.split(QLatin1Char(' '))) {
      const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
      if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
        lines << line;
        line = word;
      } else {
        line = longer;
      }
    }
    lines << line;
  }
  setText(lines.join(QLatin1Char('\n')));
}

void StaticControl::SetFill(QColor colour) {
  if (fill_ == colour) {
    return;  // the same fill looks the same: no repaint
  }
  fill_ = colour;
  update();
}

QColor StaticControl::Fill() const { return fill_ ? *fill_ : palette().color(backgroundRole()); }

void StaticControl::paintEvent(QPaintEvent* event) {
  if (fill_) {
    QPainter painter(this);
    painter.fillRect(contentsRect(), *fill_);
  }
  QLabel::paintEvent(event);  // the border and the text over the fill
}

ComboControl::ComboControl(QWidget* parent, Notify notify) : QComboBox(parent), notify_(std::move(notify)) {
  // The popup is a window of its own; watching it also catches a close by a click outside.
  popup_ = view()->parentWidget();
  if (popup_ != nullptr) {
    popup_->installEventFilter(this);
  }
}

bool ComboControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == popup_) {
    if (event->type() == QEvent::Show && !popupShown_) {
      popupShown_ = true;
      notify_(kComboDropDown);
    } else if (event->type() == QEvent::Hide && popupShown_) {
      popupShown_ = false;
      notify_(kComboCloseUp);
    }
  }
  return QComboBox::eventFilter(watched, event);
}

}  // namespace vornik::platform::internal
