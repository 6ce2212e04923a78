// Prompts: the scripted implementation records and answers; the toolkit's message box and
// file dialogs keep our queue running while they are open and return what was chosen.
#include "platform/prompts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <sys/stat.h>

#include <array>
#include <functional>
#include <map>
#include <memory>

#include "platform/dialog_manager.h"
#include "platform/dialog_recorder.h"
#include "platform/internal/window_registry.h"
#include "platform/scripted_prompts.h"
#include "platform/user_input.h"

namespace vornik::platform {
namespace {

using testing::TheRecorder;

TEST(ScriptedPromptsTest, RecordsEveryBoxAndAnswersFromTheScript) {
  {
    ScriptedPrompts prompts;
    EXPECT_EQ(&CurrentPrompts(), &prompts);
    std::vector<std::string> seenWhileShown;
    prompts.whileShown = [&](const ShownMessage& shown) { seenWhileShown.push_back(shown.text); };
    MessageBox(WindowHandle(5), "本文", "Error", MessageIcon::Error);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].owner, WindowHandle(5));
    EXPECT_EQ(prompts.messages[0].text, "本文");
    EXPECT_EQ(prompts.messages[0].title, "Error");
    EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(seenWhileShown, std::vector<std::string>{"本文"});

    prompts.fileAnswers = {"/tmp/a.txt", std::nullopt};
    FileDialogRequest request;
    request.title = "読込";
    EXPECT_EQ(CurrentPrompts().OpenFile(request), std::optional<std::string>("/tmp/a.txt"));
    EXPECT_EQ(CurrentPrompts().SaveFile(request), std::nullopt);
    EXPECT_EQ(CurrentPrompts().OpenFile(request), std::nullopt);  // none left: a cancel
    ASSERT_EQ(prompts.fileRequests.size(), 3u);
    EXPECT_EQ(prompts.fileRequests[0].title, "読込");
  }
  // Gone again: the toolkit's prompts are back.
  EXPECT_EQ(dynamic_cast<ScriptedPrompts*>(&CurrentPrompts()), nullptr);
}

// Runs `act` on the first visible top-level widget of type T once it is shown (from the
// toolkit's event processing, which the prompt's own loop runs).
template <typename T>
class WhenShown {
 public:
  explicit WhenShown(std::function<void(T*)> act) : act_(std::move(act)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(widget); found != nullptr && found->isVisible()) {
          timer_.stop();
          act_(found);
          return;
        }
      }
    });
    timer_.start(10);
  }

 private:
  std::function<void(T*)> act_;
  QTimer timer_;
};

class ToolkitPromptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPrompts(nullptr);
    testing::ResetQueueAndRecorder();
    owner = internal::RegisterWindow(&ownerWidget, WindowHandle::None, 0, internal::WindowKind::Dialog,
                                     testing::RecordingProcedure);
    ownerWidget.show();
  }
  void TearDown() override { internal::UnregisterWindow(owner); }

  QWidget ownerWidget;
  WindowHandle owner = WindowHandle::None;
};

TEST_F(ToolkitPromptsTest, TheMessageBoxKeepsDispatchingWhileItIsOpen) {
  bool boxOpenAtDispatch = false;
  TheRecorder().onMessage = [&](const Message&) {
    boxOpenAtDispatch = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
    return intptr_t(1);
  };
  QString text, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  WhenShown<QMessageBox> closer([&](QMessageBox* box) {
    text = box->text();
    title = box->windowTitle();
    icon = box->icon();
    box->button(QMessageBox::Ok)->click();
  });
  Post({owner, kMsgUser + 1, 0, 0});
  MessageBox(owner, "EM_SETCHARFORMAT失敗です", "Error", MessageIcon::Warning);

  ASSERT_EQ(TheRecorder().Count(kMsgUser + 1), 1);
  EXPECT_TRUE(boxOpenAtDispatch);
  EXPECT_EQ(text, QString::fromUtf8("EM_SETCHARFORMAT失敗です"));
  EXPECT_EQ(title, QStringLiteral("Error"));
  EXPECT_EQ(icon, QMessageBox::Warning);
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    EXPECT_EQ(qobject_cast<QMessageBox*>(widget), nullptr) << "the box is left behind";
  }
}

// The filter captions as the dialog's type list shows them.
QStringList ShownFilters(QFileDialog* dialog) {
  QStringList shown;
  if (const auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
    for (int i = 0; i < types->count(); ++i) shown << types->itemText(i);
  }
  return shown;
}

TEST_F(ToolkitPromptsTest, TheFileDialogsTakeTheRequestAndReturnTheChoice) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  FileDialogRequest request;
  request.title = "保存";
  request.filters = {{"Txt files(*.txt)", "*.txt"}, {"All Files(*.*)", "*.*"}, {"Both", "*.txt;*.log"}};
  request.defaultExtension = "txt";
  request.overwritePrompt = true;
  request.proposedName = (folder.path() + "/prog").toStdString();

  QFileDialog::FileMode mode = QFileDialog::Directory;
  QStringList shownFilters;
  QString suffix;
  bool confirmsOverwrite = false;
  WhenShown<QFileDialog> saver([&](QFileDialog* dialog) {
    mode = dialog->fileMode();
    shownFilters = ShownFilters(dialog);
    suffix = dialog->defaultSuffix();
    confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
    static_cast<QDialog*>(dialog)->accept();  // as the Save button does
  });
  const std::optional<std::string> saved = CurrentPrompts().SaveFile(request);
  EXPECT_EQ(saved, std::optional<std::string>((folder.path() + "/prog.txt").toStdString()));
  EXPECT_EQ(mode, QFileDialog::AnyFile);
  // The captions are the descriptions exactly as given.
  EXPECT_EQ(shownFilters.join(QLatin1Char('|')).toStdString(), "Txt files(*.txt)|All Files(*.*)|Both");
  EXPECT_EQ(suffix, QStringLiteral("txt"));
  EXPECT_TRUE(confirmsOverwrite);

  request.mustExist = true;
  WhenShown<QFileDialog> canceller([&](QFileDialog* dialog) {
    mode = dialog->fileMode();
    dialog->reject();
  });
  EXPECT_EQ(CurrentPrompts().OpenFile(request), std::nullopt);
  EXPECT_EQ(mode, QFileDialog::ExistingFile);
}

// The proposed name has no folder: the next dialog starts where the last file was chosen.
TEST_F(ToolkitPromptsTest, TheNextFileDialogStartsInTheFolderOfTheLastChoice) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  FileDialogRequest request;
  request.defaultExtension = "txt";
  request.proposedName = (folder.path() + "/first.txt").toStdString();
  WhenShown<QFileDialog> saver([](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->accept(); });
  ASSERT_TRUE(CurrentPrompts().SaveFile(request).has_value());

  request.proposedName = "second.txt";
  QString startFolder;
  WhenShown<QFileDialog> second([&](QFileDialog* dialog) {
    startFolder = dialog->directory().absolutePath();
    static_cast<QDialog*>(dialog)->accept();
  });
  const std::optional<std::string> chosen = CurrentPrompts().SaveFile(request);
  EXPECT_EQ(startFolder, QDir(folder.path()).absolutePath());
  EXPECT_EQ(chosen, std::optional<std::string>((folder.path() + "/second.txt").toStdString()));
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A name typed into the dialog's name field, then Open or Save pressed.
void TypeAndAccept(QFileDialog* dialog, const QString& folder, const QString& name) {
  dialog->setDirectory(folder);
  auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(nameField, nullptr);
  nameField->setText(name);
  static_cast<QDialog*>(dialog)->accept();
}

// The open dialog takes a name typed without extension as it stands where that file
// exists and adds "txt" only where it does not; the save dialog always adds it.
TEST_F(ToolkitPromptsTest, TheDefaultExtensionIsAddedWhereTheTypedNameDoesNotExist) {
  struct Case {
    std::vector<const char*> files;
    bool save;
    bool mustExist;
    const char* chosen;  // nullptr: refused as a missing file (then cancelled)
  };
  const std::array<Case, 6> cases = {{
      {{"prog", "prog.txt"}, false, true, "prog"},
      {{"prog.txt"}, false, true, "prog.txt"},
      {{"prog"}, false, true, "prog"},
      {{}, false, true, nullptr},
      {{}, false, false, "prog.txt"},
      {{"prog"}, true, false, "prog.txt"},
  }};
  for (const Case& c : cases) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* file : c.files) WriteFile(folder.filePath(QString::fromUtf8(file)), "  ledon\n");
    FileDialogRequest request;
    request.filters = {{"Txt files(*.txt)", "*.txt"}, {"All Files(*.*)", "*.*"}};
    request.defaultExtension = "txt";
    request.mustExist = c.mustExist;
    QString refusal;
    WhenShown<QMessageBox> refusalCloser([&](QMessageBox* box) {
      refusal = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    WhenShown<QFileDialog> typist([&](QFileDialog* dialog) {
      TypeAndAccept(dialog, folder.path(), QStringLiteral("prog"));
      if (dialog->isVisible()) dialog->reject();  // refused: the user gives up
    });
    const std::optional<std::string> chosen = c.save ? CurrentPrompts().SaveFile(request)
                                                     : CurrentPrompts().OpenFile(request);
    SCOPED_TRACE(::testing::Message() << "case " << (&c - cases.data()));
    if (c.chosen != nullptr) {
      EXPECT_EQ(chosen, std::optional<std::string>(folder.filePath(QString::fromUtf8(c.chosen)).toStdString()));
      EXPECT_TRUE(refusal.isEmpty());
    } else {
      EXPECT_EQ(chosen, std::nullopt);
      EXPECT_TRUE(refusal.contains(QStringLiteral("prog"))) << refusal.toStdString();
    }
  }
}

// "All Files(*.*)" lists every entry, names without a dot and a FIFO among them, and the
// entries are typed by their names: a file without extension that holds an image is not
// read to call it one, and the FIFO, which no one writes, is never opened.
TEST_F(ToolkitPromptsTest, AllFilesListsEveryEntryTypedByItsNameOnly) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  WriteFile(folder.filePath(QStringLiteral("prog")), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  WriteFile(folder.filePath(QStringLiteral("notes.txt")), "  ledon\n");
  ASSERT_EQ(mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);

  FileDialogRequest request;
  request.filters = {{"Txt files(*.txt)", "*.txt"}, {"All Files(*.*)", "*.*"}};
  request.defaultExtension = "txt";
  request.mustExist = true;
  std::map<QString, QString> typeOf;  // name -> the type column's text
  WhenShown<QFileDialog> lister([&](QFileDialog* dialog) {
    auto* model = dialog->findChild<QFileSystemModel*>();
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(model, nullptr);
    ASSERT_NE(types, nullptr);
    types->setCurrentIndex(1);  // the user picks "All Files(*.*)"
    emit types->activated(1);
    QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog, [&, dialog, model](const QString& path) {
      if (QDir(path) != QDir(folder.path())) return;
      const QModelIndex parent = model->index(folder.path());
      for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex entry = model->index(row, 0, parent);
        typeOf[model->fileName(entry)] = model->type(entry);
      }
      dialog->reject();
    });
    dialog->setDirectory(folder.path());
  });
  EXPECT_EQ(CurrentPrompts().OpenFile(request), std::nullopt);

  const QMimeDatabase mimes;
  ASSERT_EQ(typeOf.size(), 3u) << "listed: " << typeOf.size();
  EXPECT_EQ(typeOf.count(QStringLiteral("pipe")), 1u);
  EXPECT_EQ(typeOf[QStringLiteral("notes.txt")], mimes.mimeTypeForName(QStringLiteral("text/plain")).comment());
  EXPECT_NE(typeOf[QStringLiteral("prog")], mimes.mimeTypeForName(QStringLiteral("image/png")).comment());
  EXPECT_FALSE(typeOf[QStringLiteral("prog")].isEmpty());
}

// A dialog of the program with a check button, as SW is on the main dialog.
constexpr int kSwitchId = 4009;
constexpr std::array<ControlTemplate, 1> kSwitchControls = {{
    {kSwitchId, ControlClass::Button, "SW",
     style::kChild | style::kVisible | style::kTabStop | style::kPushLike | style::kCheckBox, 305, 30, 25, 17},
}};
constexpr DialogTemplate kSwitchDialog = {
    "SWDLG", style::kPopup | style::kCaption | style::kSysMenu | style::kModalFrame | style::kSetFont, 0, 0, 400, 300,
    "VornikSim", "ＭＳ Ｐゴシック", 9, kSwitchControls,
};

// The file dialogs have no owner: while one is open the program's dialog is blocked by
// nothing, its commands are handled, and its close ends it as always. The file dialog then
// answers with a cancel, whatever was typed into it.
TEST(FileDialogWhileOpenTest, TheDialogWorksMeanwhileAndItsCloseCancelsTheFileDialog) {
  SetPrompts(nullptr);
  testing::ResetQueueAndRecorder();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  WriteFile(folder.filePath(QStringLiteral("prog.txt")), "  ledon\n");
  const WindowHandle dialog = CreateDialogFromTemplate(kSwitchDialog, testing::RecordingProcedure, 0);
  ASSERT_TRUE(IsWindow(dialog));
  SetWindowPos(dialog, 0, 0, 700, 500, true);

  bool fileDialogOpenAtCommand = false;
  TheRecorder().onMessage = [&](const Message& m) {
    if (m.id == kMsgCommand && CommandId(m.wParam) == kSwitchId) {
      SetCheck(GetDlgItem(dialog, kSwitchId), GetCheck(GetDlgItem(dialog, kSwitchId)) == 0 ? 1 : 0);
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        fileDialogOpenAtCommand |= qobject_cast<QFileDialog*>(widget) != nullptr && widget->isVisible();
      }
      CloseWindowBox(dialog);  // then the user closes the dialog
    }
    if (m.id == kMsgClose) DestroyWindow(m.target);
    return intptr_t(1);
  };
  bool blockedByAModalWindow = true;
  WhenShown<QFileDialog> user([&](QFileDialog* fileDialog) {
    blockedByAModalWindow = QGuiApplication::modalWindow() != nullptr;
    fileDialog->setDirectory(folder.path());
    fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("prog.txt"));
    ClickControl(GetDlgItem(dialog, kSwitchId));
  });
  FileDialogRequest request;
  request.title = "読込";
  request.mustExist = true;
  EXPECT_EQ(CurrentPrompts().OpenFile(request), std::nullopt);

  EXPECT_FALSE(blockedByAModalWindow);
  EXPECT_TRUE(fileDialogOpenAtCommand);
  EXPECT_EQ(TheRecorder().Count(kMsgClose), 1);
  EXPECT_FALSE(IsWindow(dialog));
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    EXPECT_EQ(qobject_cast<QFileDialog*>(widget), nullptr) << "the file dialog is left behind";
  }
}

}  // namespace
}  // namespace vornik::platform
