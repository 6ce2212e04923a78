// The toolkit's prompts: QMessageBox and QFileDialog. Each is shown modally without a
// nested toolkit loop of its own: while it is open, our loop keeps taking and dispatching
// messages, as a modal box on Windows keeps dispatching the program's messages.
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QWindow>

#include "platform/internal/window_registry.h"
#include "platform/message_queue.h"
#include "platform/prompts.h"

namespace vornik::platform {
namespace {

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Shows the box and dispatches our queue until it is closed; true when it was accepted.
// The box may go while it is open (its owner destroyed by a dispatched message): then the
// answer is a cancel. The caller deletes the box if it is still there.
bool RunWhileOpen(QDialog* box, bool hasOwner) {
  const QPointer<QDialog> guard(box);
  // Closing the box must end the wait in GetMessage, which waits for one of our messages.
  QObject::connect(box, &QDialog::finished, [] { Post({WindowHandle::None, kMsgNull, 0, 0}); });
  box->setWindowModality(hasOwner ? Qt::WindowModal : Qt::ApplicationModal);
  box->show();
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

// "Txt files(*.txt)" with "*.txt" becomes the toolkit's "Txt files(*.txt)"; a description
// without its pattern gets it appended. Windows separates patterns by ';', Qt by blanks.
QString NameFilter(const FileFilter& filter) {
  QString pattern = FromUtf8(filter.pattern);
  pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
  const QString description = FromUtf8(filter.description);
  if (description.endsWith(QLatin1Char('(') + pattern + QLatin1Char(')'))) {
    return description;
  }
  return description + QStringLiteral(" (") + pattern + QLatin1Char(')');
}

// The folder of the file last chosen in either dialog, where the next one starts (the
// proposed name carries no folder). Empty until a file has been chosen. UI thread only.
QString lastFolder;

std::optional<std::string> RunFileDialog(const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
  auto* dialog = new QFileDialog(nullptr, FromUtf8(request.title));
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(mode);
  dialog->setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (mode == QFileDialog::AcceptSave) {
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
  }
  QStringList filters;
  for (const FileFilter& filter : request.filters) {
    filters << NameFilter(filter);
  }
  if (!filters.isEmpty()) {
    dialog->setNameFilters(filters);
  }
  QString suffix = FromUtf8(request.defaultExtension);
  if (suffix.startsWith(QLatin1Char('.'))) {
    suffix.remove(0, 1);
  }
  dialog->setDefaultSuffix(suffix);
  if (!lastFolder.isEmpty()) {
    dialog->setDirectory(lastFolder);
  }
  if (!request.proposedName.empty()) {
    dialog->selectFile(FromUtf8(request.proposedName));
  }
  const QPointer<QFileDialog> guard(dialog);
  std::optional<std::string> chosen;
  if (RunWhileOpen(dialog, false) && guard && !guard->selectedFiles().isEmpty()) {
    const QString path = guard->selectedFiles().constFirst();
    chosen = path.toStdString();  // paths are UTF-8
    lastFolder = QFileInfo(path).absolutePath();
  }
  delete guard.data();
  return chosen;
}

class QtPrompts final : public Prompts {
 public:
  void ShowMessage(WindowHandle owner, std::string_view text, std::string_view title, MessageIcon icon) override {
    QWidget* parent = internal::WidgetOf(owner);
    auto* box = new QMessageBox(ToQtIcon(icon), FromUtf8(title), FromUtf8(text), QMessageBox::Ok,
                                parent != nullptr ? parent->window() : nullptr);
    box->setTextFormat(Qt::PlainText);
    const QPointer<QMessageBox> guard(box);
    RunWhileOpen(box, parent != nullptr);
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
