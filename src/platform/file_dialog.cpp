// The open and save dialogs: the toolkit's widget-based QFileDialog without an owner, so
// that the main dialog stays usable while one is open, run by our loop.
//
// What the toolkit's dialog asks or refuses once a name is chosen (a file that would be
// replaced, a file that is not there) is asked here instead, with the toolkit's texts and
// buttons: the toolkit runs those boxes application-modal in a loop of its own, which
// blocks the main dialog and leaves our queue undispatched. Ours are modal to their file
// dialog alone and run by our loop like the program's other boxes.
//
// Nothing of the dialog outlives it on screen: its pop-ups (the list of name completions
// above all, which the toolkit keeps open while the name field keeps the focus) close when
// it is hidden, and the keyboard goes back to the program's box or dialog.
#include "platform/internal/file_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>

#include <unistd.h>

#include "platform/internal/file_icon_provider.h"
#include "platform/internal/prompt_loop.h"
#include "platform/internal/utf8_text.h"
#include "platform/internal/window_registry.h"

namespace vornik::platform::internal {
namespace {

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

// A text of the toolkit's file dialog, in its translation context, so Qt's translations apply.
QString ToolkitText(const char* text) { return QCoreApplication::translate("QFileDialog", text); }

// Whether the window is one of the dialog's own: a pop-up or box of it or of its controls.
bool BelongsTo(const QWidget* window, const QWidget* dialog) {
  for (const QWidget* w = window->parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (w == dialog) return true;
  }
  return false;
}

// Where the keyboard goes once a file dialog is gone: to the program's topmost modal box
// where one is open, else to the program's dialog.
QWidget* KeyboardWindowAfter(const QWidget* gone) {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr && modal != gone && modal->isVisible() && !BelongsTo(modal, gone)) {
    return modal;
  }
  for (const WindowHandle dialog : TopLevelDialogs()) {
    QWidget* widget = WidgetOf(dialog);
    if (widget != nullptr && widget->isVisible()) {
      return widget;
    }
  }
  return nullptr;
}

// The file dialog of a request. The save dialog adds the default extension to a name typed
// without one (Qt's default suffix). The open dialog takes a typed name as it stands when
// that file exists and adds the extension only when it does not; with must-exist, a name
// that exists in neither form is refused as any missing file is.
class FileDialog final : public QFileDialog {
 public:
  FileDialog(const FileDialogRequest& request, FileDialogKind kind)
      : QFileDialog(nullptr, FromUtf8(request.title)), mustExist_(request.mustExist) {
    const AcceptMode mode = kind == FileDialogKind::Save ? AcceptSave : AcceptOpen;
    // Before anything is listed: the entries are typed by name only.
    setIconProvider(NameOnlyIconProvider());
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
    nameField_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    completer_ = nameField_ != nullptr ? nameField_->completer() : nullptr;
    // As a name is typed the toolkit selects in the list what it names and drops what it
    // named before; but its selection model hides a row while a toggle of a row with the same
    // number in another folder is pending, so a folder on a typed path (the dialog's own
    // above all) stays selected and is taken for the file. Settled into one plain selection
    // after each change, behind the toolkit's own handling, the selection shows every row.
    auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (nameField_ != nullptr && list != nullptr) {
      connect(nameField_, &QLineEdit::textChanged, this, [list] {
        QItemSelectionModel* selection = list->selectionModel();
        selection->select(selection->selection(), QItemSelectionModel::ClearAndSelect);
      });
    }
  }

  // The file chosen; once the dialog was accepted.
  QString ChosenPath() const { return chosen_.isEmpty() ? selectedFiles().value(0) : chosen_; }

  // The checks of the toolkit's own dialog, with its boxes asked as ours.
  void accept() override {
    QStringList files = selectedFiles();
    if (files.isEmpty()) {
      return;
    }
    if (nameField_ != nullptr && nameField_->text() == QLatin1String("..")) {
      QFileDialog::accept();  // the toolkit's way up one folder; it asks nothing
      return;
    }
    if (acceptMode() == AcceptOpen && files.size() == 1) {
      files.first() = WithOpenSuffix(files.first());
    }
    if (fileMode() == ExistingFile) {
      AcceptExisting(files);
    } else {
      AcceptAny(files.first());
    }
  }

  // Once the dialog is hidden, the keyboard it had goes back to the program (the window
  // system would leave it nowhere, or with a window of its own choice).
  void setVisible(bool visible) override {
    const bool handsKeyboardOn = !visible && isVisible() && isActiveWindow();
    QFileDialog::setVisible(visible);
    if (handsKeyboardOn) {
      if (QWidget* next = KeyboardWindowAfter(this)) {
        next->activateWindow();
      }
    }
  }

 protected:
  void showEvent(QShowEvent* event) override {
    if (nameField_ != nullptr && completer_ != nullptr) {
      nameField_->setCompleter(completer_);
    }
    QFileDialog::showEvent(event);
  }

  void hideEvent(QHideEvent* event) override {
    // Taken off the name field, the completer hides its list and cannot show it again (it
    // would when the folder it waits for is listed) until the dialog is shown again.
    if (nameField_ != nullptr) {
      nameField_->setCompleter(nullptr);
    }
    // So do the lists of its boxes and any menu of its own.
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->isVisible() && window->windowType() == Qt::Popup && BelongsTo(window, this)) {
        window->close();
      }
    }
    QFileDialog::hideEvent(event);
  }

 private:
  // A name typed without extension, as the open dialog takes it.
  QString WithOpenSuffix(const QString& file) const {
    if (openSuffix_.isEmpty()) {
      return file;
    }
    const QFileInfo typed(file);
    const QString withSuffix = file + QLatin1Char('.') + openSuffix_;
    if (!typed.exists() && !typed.fileName().isEmpty() && !typed.fileName().contains(QLatin1Char('.')) &&
        (!mustExist_ || QFileInfo::exists(withSuffix))) {
      return withSuffix;
    }
    return file;
  }

  // Any name may be chosen: a folder's is entered, one too long for its folder is not
  // taken, and the save dialog replaces an existing file only once the user agrees.
  void AcceptAny(const QString& file) {
    const QFileInfo info(file);
    if (info.isDir()) {
      setDirectory(info.absoluteFilePath());
      return;
    }
    if (!info.exists()) {
      // The folder's limit counts the bytes of the name as it is stored, not its characters.
      const long maxLength = pathconf(QFile::encodeName(info.path()).constData(), _PC_NAME_MAX);
      if (maxLength >= 0 && QFile::encodeName(info.fileName()).size() > maxLength) {
        return;
      }
    } else if (acceptMode() == AcceptSave && !testOption(DontConfirmOverwrite)) {
      const QString question = ToolkitText("%1 already exists.\nDo you want to replace it?").arg(info.fileName());
      if (Ask(question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
        return;
      }
    }
    Choose(file);
  }

  // Only existing files may be chosen: a missing one is refused, a folder's name enters it.
  void AcceptExisting(const QStringList& files) {
    for (const QString& file : files) {
      const QFileInfo info(file);
      if (!info.exists()) {
        Ask(ToolkitText("%1\nFile not found.\nPlease verify the correct file name was given.").arg(info.fileName()),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
      }
      if (info.isDir()) {
        setDirectory(info.absoluteFilePath());
        if (nameField_ != nullptr) {
          nameField_->clear();
        }
        return;
      }
    }
    Choose(files.first());
  }

  // The toolkit's warning box, modal to this dialog alone. The answer is the button the
  // user pressed; none when the box ended otherwise (a dialog of the program went, the
  // program quit), which answers as a cancel.
  QMessageBox::StandardButton Ask(const QString& text, QMessageBox::StandardButtons buttons,
                                  QMessageBox::StandardButton defaultButton) {
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), text, buttons, this);
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(defaultButton);
    const QPointer<QMessageBox> guard(box);
    RunWhileOpen(box, Qt::WindowModal);
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    if (guard) {
      if (guard->result() != QDialog::Rejected) {
        answer = guard->standardButton(guard->clickedButton());
      }
      delete guard.data();
    }
    return answer;
  }

  // While a box was open our loop ran: the dialog may have ended meanwhile.
  void Choose(const QString& path) {
    if (!isVisible()) {
      return;
    }
    chosen_ = path;
    QDialog::accept();
  }

  bool mustExist_;
  QString openSuffix_;  // the open dialog's default extension
  QString chosen_;      // the path taken by accept()
  QLineEdit* nameField_ = nullptr;
  QCompleter* completer_ = nullptr;  // the name field's, owned by the dialog
};

}  // namespace

std::optional<std::string> RunFileDialog(const FileDialogRequest& request, FileDialogKind kind) {
  const QPointer<FileDialog> guard(new FileDialog(request, kind));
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

}  // namespace vornik::platform::internal
