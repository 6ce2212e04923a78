// The toolkit's prompts: QMessageBox and QFileDialog. Each is shown without a nested
// toolkit loop of its own: while it is open, our loop keeps taking and dispatching
// messages, as a box on Windows keeps dispatching the program's messages. A message box
// with an owner is modal to it; the file dialogs have no owner and block nothing, so the
// main dialog stays usable while one of them is open.
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/internal/file_icon_provider.h"
#include "platform/internal/window_registry.h"
#include "platform/message_queue.h"
#include "platform/prompts.h"

namespace vornik::platform {
namespace {

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The program's own top-level dialogs.
std::vector<WindowHandle> TopLevelDialogs() {
  std::vector<WindowHandle> dialogs;
  for (const WindowHandle window : internal::AllWindows()) {
    const internal::WindowRecord* record = internal::FindWindow(window);
    if (record->kind == internal::WindowKind::Dialog && record->parent == WindowHandle::None) {
      dialogs.push_back(window);
    }
  }
  return dialogs;
}

bool AnyGone(const std::vector<WindowHandle>& windows) {
  return std::any_of(windows.begin(), windows.end(),
                     [](WindowHandle window) { return internal::FindWindow(window) == nullptr; });
}

// Shows the box and dispatches our queue until it is closed; true when it was accepted.
// The box may go while it is open (its owner destroyed by a dispatched message): then the
// answer is a cancel. So it is when a dialog of the program that was open when the box
// came up is destroyed meanwhile (the main dialog closed while a file dialog is open):
// nothing chosen would have a dialog left to go to. The caller deletes the box if it is
// still there.
bool RunWhileOpen(QDialog* box, Qt::WindowModality modality) {
  const QPointer<QDialog> guard(box);
  const std::vector<WindowHandle> dialogs = TopLevelDialogs();
  // Closing the box must end the wait in GetMessage, which waits for one of our messages.
  QObject::connect(box, &QDialog::finished, [] { Post({WindowHandle::None, kMsgNull, 0, 0}); });
  box->setWindowModality(modality);
  box->show();
  box->activateWindow();  // the box takes the keyboard, as a box that comes up does on Windows
  // Hidden without finishing (hide() from code) ends the wait as well.
  if (QWindow* window = box->windowHandle()) {
    QObject::connect(window, &QWindow::visibleChanged, [](bool visible) {
      if (!visible) Post({WindowHandle::None, kMsgNull, 0, 0});
    });
  }
  Message message;
  while (guard && guard->isVisible()) {
    if (!GetMessage(message)) {
      Post(message);  // the quit is for the loop outside
      guard->reject();
      break;
    }
    DispatchMessage(message);
    if (guard && AnyGone(dialogs)) {
      guard->reject();
      break;
    }
  }
  return guard && guard->result() == QDialog::Accepted;
}

QMessageBox::Icon ToQtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
    case MessageIcon::Error:
      return QMessageBox::Critical;
    case MessageIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

class MessageBoxWidget final : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  using QWidget::create;  // the window as show() creates it; winId() would make the owner's controls native
};

// Qt fills an empty window title with the program's name on the X server. A box with an
// empty title shows no title text, so once the window exists both of its names are set
// to the empty text there. Qt sets them only when the window is created or retitled.
void ClearTitleOnScreen(MessageBoxWidget* window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) {
    return;  // another window system
  }
  window->create();
  if (window->windowHandle() == nullptr) {
    return;
  }
  xcb_connection_t* connection = x11->connection();
  const auto windowId = static_cast<xcb_window_t>(window->windowHandle()->winId());
  const auto intern = [connection](const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
  };
  const xcb_atom_t netWmName = intern("_NET_WM_NAME");
  const xcb_atom_t utf8String = intern("UTF8_STRING");
  if (netWmName != XCB_ATOM_NONE && utf8String != XCB_ATOM_NONE) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, windowId, netWmName, utf8String, 8, 0, nullptr);
  }
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, windowId, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
  xcb_flush(connection);
}

// "*.*" is every file, as on Windows, where Qt reads it as "names with a dot": the
// toolkit gets "*" for it. Windows separates patterns by ';', Qt by blanks.
QString ToolkitPatterns(std::string_view patterns) {
  QStringList toolkit;
  for (const QString& pattern : FromUtf8(patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString trimmed = pattern.trimmed();
    toolkit << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
  }
  return toolkit.join(QLatin1Char(' '));
}

// The description, shown exactly as given ("All Files(*.*)"), and behind it in parentheses
// the patterns that Qt filters by, which the dialog does not show (HideNameFilterDetails).
QString NameFilter(const FileFilter& filter) {
  return FromUtf8(filter.description) + QStringLiteral(" (") + ToolkitPatterns(filter.pattern) + QLatin1Char(')');
}

// The folder of the file last chosen in either dialog, where the next one starts (the
// proposed name carries no folder). Empty until a file has been chosen. UI thread only.
QString lastFolder;

// The file dialog of a request. The save dialog adds the default extension to a name typed
// without one (Qt's default suffix). The open dialog takes a typed name as it stands when
// that file exists and adds the extension only when it does not; with must-exist, a name
// that exists in neither form is refused as any missing file is.
class FileDialog final : public QFileDialog {
 public:
  FileDialog(const FileDialogRequest& request, AcceptMode mode)
      : QFileDialog(nullptr, FromUtf8(request.title)), mustExist_(request.mustExist) {
    // Before anything is listed: the entries are typed by name only.
    setIconProvider(internal::NameOnlyIconProvider());
    setOption(DontUseNativeDialog);
    setOption(HideNameFilterDetails);
    setAcceptMode(mode);
    setFileMode(request.mustExist ? ExistingFile : AnyFile);
    // Every entry of a folder is listed, FIFOs, sockets and devices as well.
    setFilter(filter() | QDir::System);
    if (mode == AcceptSave) {
      setOption(DontConfirmOverwrite, !request.overwritePrompt);
    }
    QStringList filters;
    for (const FileFilter& nameFilter : request.filters) {
      filters << NameFilter(nameFilter);
    }
    if (!filters.isEmpty()) {
      setNameFilters(filters);
    }
    QString suffix = FromUtf8(request.defaultExtension);
    if (suffix.startsWith(QLatin1Char('.'))) {
      suffix.remove(0, 1);
    }
    if (mode == AcceptSave) {
      setDefaultSuffix(suffix);
    } else {
      openSuffix_ = suffix;
    }
    if (!lastFolder.isEmpty()) {
      setDirectory(lastFolder);
    }
    if (!request.proposedName.empty()) {
      selectFile(FromUtf8(request.proposedName));
    }
  }

  // The file chosen; once the dialog was accepted.
  QString ChosenPath() const { return chosen_.isEmpty() ? selectedFiles().value(0) : chosen_; }

  void accept() override {
    chosen_.clear();
    const QStringList files = selectedFiles();
    if (acceptMode() == AcceptOpen && !openSuffix_.isEmpty() && files.size() == 1) {
      const QFileInfo typed(files.first());
      const QString withSuffix = files.first() + QLatin1Char('.') + openSuffix_;
      if (!typed.exists() && !typed.fileName().isEmpty() && !typed.fileName().contains(QLatin1Char('.')) &&
          (!mustExist_ || QFileInfo::exists(withSuffix))) {
        chosen_ = withSuffix;
        QDialog::accept();
        return;
      }
    }
    QFileDialog::accept();
  }

 private:
  bool mustExist_;
  QString openSuffix_;  // the open dialog's default extension
  QString chosen_;      // the typed name with the extension added, when the open dialog took that
};

std::optional<std::string> RunFileDialog(const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
  const QPointer<FileDialog> guard(new FileDialog(request, mode));
  std::optional<std::string> chosen;
  if (RunWhileOpen(guard, Qt::NonModal) && guard) {
    const QString path = guard->ChosenPath();
    if (!path.isEmpty()) {
      chosen = path.toStdString();  // paths are UTF-8
      lastFolder = QFileInfo(path).absolutePath();
    }
  }
  delete guard.data();
  return chosen;
}

class QtPrompts final : public Prompts {
 public:
  void ShowMessage(WindowHandle owner, std::string_view text, std::string_view title, MessageIcon icon) override {
    QWidget* parent = internal::WidgetOf(owner);
    auto* box = new MessageBoxWidget(ToQtIcon(icon), FromUtf8(title), FromUtf8(text), QMessageBox::Ok,
                                     parent != nullptr ? parent->window() : nullptr);
    box->setTextFormat(Qt::PlainText);
    if (title.empty()) {
      ClearTitleOnScreen(box);
    }
    const QPointer<QMessageBox> guard(box);
    RunWhileOpen(box, parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    delete guard.data();
  }
  std::optional<std::string> OpenFile(const FileDialogRequest& request) override {
    return RunFileDialog(request, QFileDialog::AcceptOpen);
  }
  std::optional<std::string> SaveFile(const FileDialogRequest& request) override {
    return RunFileDialog(request, QFileDialog::AcceptSave);
  }
};

Prompts* installedPrompts = nullptr;  // UI thread only

}  // namespace

Prompts& CurrentPrompts() {
  static QtPrompts toolkitPrompts;
  return installedPrompts != nullptr ? *installedPrompts : toolkitPrompts;
}

void SetPrompts(Prompts* prompts) { installedPrompts = prompts; }

}  // namespace vornik::platform
