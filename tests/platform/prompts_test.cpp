// Prompts: the scripted implementation records and answers; the toolkit's message box and
// file dialogs keep our queue running while they are open and return what was chosen.
#include "platform/prompts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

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

// Shows that dialog with the recording procedure, on a fresh queue and record, with the
// toolkit's prompts.
WindowHandle ShowSwitchDialog() {
  SetPrompts(nullptr);
  testing::ResetQueueAndRecorder();
  const WindowHandle dialog = CreateDialogFromTemplate(kSwitchDialog, testing::RecordingProcedure, 0);
  SetWindowPos(dialog, 0, 0, 700, 500, true);
  return dialog;
}

// The file dialogs have no owner: while one is open the program's dialog is blocked by
// nothing, its commands are handled, and its close ends it as always. The file dialog then
// answers with a cancel, whatever was typed into it.
TEST(FileDialogWhileOpenTest, TheDialogWorksMeanwhileAndItsCloseCancelsTheFileDialog) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  WriteFile(folder.filePath(QStringLiteral("prog.txt")), "  ledon\n");
  const WindowHandle dialog = ShowSwitchDialog();
  ASSERT_TRUE(IsWindow(dialog));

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


// ---- What the file dialogs ask once a name is chosen -----------------------------------

// Runs the toolkit (not our queue) until the condition holds; false when it still does not
// after a generous time, so that a fault fails the check instead of hanging the test.
bool ToolkitRunsUntil(const std::function<bool()>& condition) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > 10'000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
  return true;
}

// Counts the times a window is blocked by a modal one (its clicks and keys are then refused).
class BlockCounter final : public QObject {
 public:
  explicit BlockCounter(QWindow* window) { window->installEventFilter(this); }
  int blocked = 0;

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    blocked += event->type() == QEvent::WindowBlocked;
    return false;
  }
};

// What a question of a file dialog looked like while it was open.
struct SeenQuestion {
  QString text;
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
  Qt::WindowModality modality = Qt::NonModal;
  bool modalToItsFileDialog = false;  // its parent is the file dialog
  bool queueDispatchedWhileOpen = false;
};

SeenQuestion Look(QMessageBox* box) {
  SeenQuestion seen;
  seen.text = box->text();
  seen.title = box->windowTitle();
  seen.icon = box->icon();
  seen.buttons = box->standardButtons();
  seen.defaultButton = box->standardButton(box->defaultButton());
  seen.modality = box->windowModality();
  seen.modalToItsFileDialog = qobject_cast<QFileDialog*>(box->parentWidget()) != nullptr;
  return seen;
}

constexpr uint32_t kMsgMarker = kMsgUser + 7;

// The user's answer to a file dialog's question, given once a message posted when the
// question came up has been dispatched (or after a generous time, where it never is).
class Answerer {
 public:
  explicit Answerer(QMessageBox::StandardButton answer) : answer_(answer) {
    fallback_.setSingleShot(true);
    QObject::connect(&fallback_, &QTimer::timeout, [this] { Answer(); });
  }
  // The question came up: looks at it and posts the marker.
  void Shown(QMessageBox* box, WindowHandle target) {
    box_ = box;
    seen = Look(box);
    Post({target, kMsgMarker, 0, 0});
    fallback_.start(10'000);
  }
  // From the dialog procedure.
  void Dispatched(const Message& m) {
    if (m.id != kMsgMarker || !seen) return;
    seen->queueDispatchedWhileOpen = box_ && box_->isVisible();
    Answer();
  }

  std::optional<SeenQuestion> seen;

 private:
  void Answer() {
    fallback_.stop();
    if (box_ && box_->isVisible()) box_->button(answer_)->click();
  }
  QMessageBox::StandardButton answer_;
  QPointer<QMessageBox> box_;
  QTimer fallback_;
};

// The overwrite question of the save dialog and the refusal of a missing file by the open
// dialog: the toolkit's texts and buttons (No the default of the question), modal to their
// file dialog alone, so the program's dialog is never blocked and our queue is dispatched
// while they are open. An answer No or OK leaves the file dialog open.
TEST_F(ToolkitPromptsTest, TheFileDialogsQuestionsAreModalToItAloneAndKeepDispatching) {
  using B = QMessageBox;
  struct Case {
    const char* what;
    bool save;  // else open, with must-exist
    bool overwritePrompt;
    const char* typed;
    const char* question;  // nullptr: none is asked
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton answer;
    const char* chosen;  // nullptr: the file dialog stays open (then the user cancels it)
  };
  const char* const replace = "prog.txt already exists.\nDo you want to replace it?";
  const std::array<Case, 6> cases = {{
      {"replace refused", true, true, "prog", replace, B::Yes | B::No, B::No, B::No, nullptr},
      {"replace agreed", true, true, "prog.txt", replace, B::Yes | B::No, B::No, B::Yes, "prog.txt"},
      {"replace unasked", true, false, "prog", nullptr, {}, B::NoButton, B::NoButton, "prog.txt"},
      {"new file", true, true, "new", nullptr, {}, B::NoButton, B::NoButton, "new.txt"},
      {"missing file", false, false, "missing", "missing\nFile not found.\nPlease verify the correct file name was given.",
       B::Ok, B::Ok, B::Ok, nullptr},
      {"existing file", false, false, "prog", nullptr, {}, B::NoButton, B::NoButton, "prog.txt"},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    WriteFile(folder.filePath(QStringLiteral("prog.txt")), "  ledon\n");
    FileDialogRequest request;
    request.title = c.save ? "保存" : "読込";
    request.filters = {{"Txt files(*.txt)", "*.txt"}, {"All Files(*.*)", "*.*"}};
    request.defaultExtension = "txt";
    request.mustExist = !c.save;
    request.overwritePrompt = c.overwritePrompt;

    const BlockCounter ownerBlocks(ownerWidget.windowHandle());
    Answerer answerer(c.answer);
    TheRecorder().onMessage = [&](const Message& m) {
      answerer.Dispatched(m);
      return intptr_t(1);
    };
    WhenShown<QMessageBox> asker([&](QMessageBox* box) { answerer.Shown(box, owner); });
    bool openAfterAnswer = false;
    WhenShown<QFileDialog> typist([&](QFileDialog* dialog) {
      TypeAndAccept(dialog, folder.path(), QString::fromUtf8(c.typed));
      openAfterAnswer = dialog->isVisible();
      if (dialog->isVisible()) dialog->reject();
    });
    const std::optional<std::string> chosen =
        c.save ? CurrentPrompts().SaveFile(request) : CurrentPrompts().OpenFile(request);

    if (c.chosen != nullptr) {
      EXPECT_EQ(chosen, std::optional<std::string>(folder.filePath(QString::fromUtf8(c.chosen)).toStdString()));
    } else {
      EXPECT_EQ(chosen, std::nullopt);
    }
    EXPECT_EQ(openAfterAnswer, c.chosen == nullptr);
    EXPECT_EQ(ownerBlocks.blocked, 0) << "the program's dialog was blocked";
    if (c.question == nullptr) {
      EXPECT_FALSE(answerer.seen.has_value()) << "asked: " << answerer.seen->text.toStdString();
      continue;
    }
    ASSERT_TRUE(answerer.seen.has_value());
    const SeenQuestion& seen = *answerer.seen;
    EXPECT_EQ(seen.text.toStdString(), c.question);
    EXPECT_EQ(seen.title.toStdString(), request.title);
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.buttons, c.buttons);
    EXPECT_EQ(seen.defaultButton, c.defaultButton);
    EXPECT_EQ(seen.modality, Qt::WindowModal);
    EXPECT_TRUE(seen.modalToItsFileDialog);
    EXPECT_TRUE(seen.queueDispatchedWhileOpen);
  }
}

// A name that chooses no file leaves the dialog open without a question, as in the toolkit's
// own dialog: a folder's name enters that folder, ".." goes up one, and a name longer than
// its folder takes is not taken.
TEST_F(ToolkitPromptsTest, NamesThatChooseNoFileLeaveTheDialogOpenUnasked) {
  struct Case {
    const char* what;
    bool save;
    const char* startIn;  // relative to the folder
    std::function<QString(const QString& folder)> typed;
    const char* endsIn;  // relative to the folder
    bool nameCleared;    // the name field is emptied
  };
  const std::array<Case, 5> cases = {{
      {"open a folder's name", false, ".", [](const QString&) { return QStringLiteral("sub"); }, "sub", true},
      {"save a folder's path", true, ".", [](const QString& f) { return f + QStringLiteral("/sub"); }, "sub", false},
      {"open ..", false, "sub", [](const QString&) { return QStringLiteral(".."); }, ".", false},
      {"save ..", true, "sub", [](const QString&) { return QStringLiteral(".."); }, ".", false},
      {"save a name too long", true, ".", [](const QString&) { return QString(300, QLatin1Char('n')); }, ".", false},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("sub")));
    FileDialogRequest request;
    request.defaultExtension = "txt";
    request.mustExist = !c.save;
    request.overwritePrompt = true;
    bool asked = false;
    WhenShown<QMessageBox> asker([&](QMessageBox* box) {
      asked = true;
      box->reject();
    });
    bool open = false;
    QString endedIn;
    QString nameLeft;
    WhenShown<QFileDialog> typist([&](QFileDialog* dialog) {
      const QString start = QDir(folder.path()).absoluteFilePath(QString::fromUtf8(c.startIn));
      TypeAndAccept(dialog, QDir::cleanPath(start), c.typed(folder.path()));
      open = dialog->isVisible();
      endedIn = dialog->directory().absolutePath();
      nameLeft = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
      dialog->reject();
    });
    const std::optional<std::string> chosen =
        c.save ? CurrentPrompts().SaveFile(request) : CurrentPrompts().OpenFile(request);
    EXPECT_EQ(chosen, std::nullopt);
    EXPECT_TRUE(open);
    EXPECT_FALSE(asked);
    EXPECT_EQ(endedIn, QDir::cleanPath(QDir(folder.path()).absoluteFilePath(QString::fromUtf8(c.endsIn))));
    if (c.nameCleared) {
      EXPECT_TRUE(nameLeft.isEmpty()) << "the folder's name is kept: " << nameLeft.toStdString();
    }
  }
}

// The save dialog measures a new name against its folder's limit in the bytes the file
// system stores (UTF-8): a kana takes three, so 100 of them with ".txt" are too long
// although they are 104 characters, as 304 ASCII characters are; a name just at the limit
// is taken.
TEST_F(ToolkitPromptsTest, TheSaveDialogMeasuresANameInTheBytesItsFolderStores) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  if (pathconf(QFile::encodeName(folder.path()).constData(), _PC_NAME_MAX) != 255) {
    GTEST_SKIP() << "the temporary folder does not take names of 255 bytes";
  }
  const auto kana = [](int count) { return QString(count, QChar(0x3042)); };  // あ, three bytes
  struct Case {
    const char* what;
    QString typed;
    bool taken;
  };
  const std::array<Case, 5> cases = {{
      {"100 kana and .txt, 304 bytes", kana(100) + QStringLiteral(".txt"), false},
      {"304 ASCII characters", QString(300, QLatin1Char('n')) + QStringLiteral(".txt"), false},
      {"85 kana, 255 bytes", kana(85), true},
      {"85 kana and one more byte", kana(85) + QLatin1Char('n'), false},
      {"255 ASCII characters", QString(251, QLatin1Char('n')) + QStringLiteral(".txt"), true},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileDialogRequest request;  // no default extension: names are taken as typed
    request.overwritePrompt = true;
    bool asked = false;
    WhenShown<QMessageBox> asker([&](QMessageBox* box) {
      asked = true;
      box->reject();
    });
    bool openAfterAccept = false;
    WhenShown<QFileDialog> typist([&](QFileDialog* dialog) {
      TypeAndAccept(dialog, folder.path(), c.typed);
      openAfterAccept = dialog->isVisible();
      if (dialog->isVisible()) dialog->reject();
    });
    const std::optional<std::string> chosen = CurrentPrompts().SaveFile(request);
    if (c.taken) {
      EXPECT_EQ(chosen, std::optional<std::string>(folder.filePath(c.typed).toStdString()));
    } else {
      EXPECT_EQ(chosen, std::nullopt);
    }
    EXPECT_EQ(openAfterAccept, !c.taken);
    EXPECT_FALSE(asked);
  }
}

// A close of the program's dialog while a question of a file dialog is open is handled at
// once and ends the dialog as a close always does; the question and its file dialog end as
// a cancel, whatever was typed, and neither is left behind.
TEST(FileDialogQuestionTest, ACloseOfTheDialogWhileAQuestionIsOpenCancelsQuestionAndFileDialog) {
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "the overwrite question" : "the refusal of a missing file");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    WriteFile(folder.filePath(QStringLiteral("prog.txt")), "  ledon\n");
    const WindowHandle dialog = ShowSwitchDialog();
    ASSERT_TRUE(IsWindow(dialog));

    QPointer<QMessageBox> question;
    bool questionOpenAtClose = false;
    TheRecorder().onMessage = [&](const Message& m) {
      if (m.id == kMsgClose) {
        questionOpenAtClose = question && question->isVisible();
        DestroyWindow(m.target);
      }
      return intptr_t(1);
    };
    QTimer fallback;  // where the close is never handled while the question is open
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [&] {
      if (question) question->button(save ? QMessageBox::Yes : QMessageBox::Ok)->click();
    });
    WhenShown<QMessageBox> closer([&](QMessageBox* box) {
      question = box;
      CloseWindowBox(dialog);  // the user closes the program's dialog
      fallback.start(10'000);
    });
    WhenShown<QFileDialog> typist(
        [&](QFileDialog* fileDialog) { TypeAndAccept(fileDialog, folder.path(), QString::fromLatin1(save ? "prog" : "missing")); });
    FileDialogRequest request;
    request.defaultExtension = "txt";
    request.mustExist = !save;
    request.overwritePrompt = true;
    const std::optional<std::string> chosen = save ? CurrentPrompts().SaveFile(request) : CurrentPrompts().OpenFile(request);

    EXPECT_EQ(chosen, std::nullopt);
    EXPECT_TRUE(questionOpenAtClose) << "the close waited for the question";
    EXPECT_EQ(TheRecorder().Count(kMsgClose), 1);
    EXPECT_FALSE(IsWindow(dialog));
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      EXPECT_EQ(qobject_cast<QFileDialog*>(widget), nullptr) << "the file dialog is left behind";
      EXPECT_EQ(qobject_cast<QMessageBox*>(widget), nullptr) << "the question is left behind";
    }
    if (IsWindow(dialog)) DestroyWindow(dialog);
  }
}

// ---- Nothing of a file dialog stays on screen after it ---------------------------------

// A key pressed as the window system hands it on: to the open pop-up where there is one
// (it has the keyboard), else to the widget with the focus.
void PressKey(int key, const QString& text = {}) {
  QWidget* target = QApplication::activePopupWidget();
  if (target == nullptr) target = QApplication::focusWidget();
  ASSERT_NE(target, nullptr) << "nothing takes the keyboard";
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
}

std::vector<QWidget*> VisiblePopups() {
  std::vector<QWidget*> popups;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->windowType() == Qt::Popup) popups.push_back(widget);
  }
  return popups;
}

// With the open dialog open, a box of the program comes up (a press of 変換, a stop of the
// run); then a name is typed into the open dialog, whose list of completions shows, and
// Return closes the dialog. The list goes with it, and the keyboard goes to the box, whose
// OK then closes it; the file is chosen.
TEST(FileDialogPopupTest, TheNameCompletionsCloseWithTheDialogAndTheKeyboardGoesToTheBox) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  WriteFile(folder.filePath(QStringLiteral("prog.txt")), "  ledon\n");
  WriteFile(folder.filePath(QStringLiteral("prog2.txt")), "  ledoff\n");
  const WindowHandle dialog = ShowSwitchDialog();
  ASSERT_TRUE(IsWindow(dialog));
  TheRecorder().onMessage = [&](const Message& m) {
    if (m.id == kMsgMarker) MessageBox(dialog, "正常に変換できました", "Congratulations", MessageIcon::Information);
    return intptr_t(1);
  };

  QPointer<QFileDialog> fileDialog;
  bool completionsShown = false;
  std::vector<QWidget*> popupsAfterClose;
  bool boxHasKeyboard = false;
  QString stepFailed;
  WhenShown<QFileDialog> opener([&](QFileDialog* shown) {
    fileDialog = shown;
    shown->setDirectory(folder.path());
    Post({dialog, kMsgMarker, 0, 0});  // the box comes up from the dispatched message
  });
  WhenShown<QMessageBox> user([&](QMessageBox* box) {
    const QPointer<QMessageBox> boxGuard(box);
    auto* nameField = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    fileDialog->activateWindow();
    nameField->setFocus();
    if (!ToolkitRunsUntil([&] { return QApplication::activeWindow() == fileDialog.data(); })) {
      stepFailed = QStringLiteral("the file dialog took no keyboard");
    }
    for (const QChar ch : QStringLiteral("prog")) PressKey(Qt::Key_A + (ch.unicode() - 'a'), QString(ch));
    completionsShown = ToolkitRunsUntil([&] { return !VisiblePopups().empty(); });
    PressKey(Qt::Key_Return);
    if (!ToolkitRunsUntil([&] { return !fileDialog->isVisible(); })) {
      stepFailed = QStringLiteral("Return did not close the file dialog");
    }
    ToolkitRunsUntil([&] { return VisiblePopups().empty() && QApplication::activeWindow() == boxGuard.data(); });
    popupsAfterClose = VisiblePopups();
    boxHasKeyboard = QApplication::activeWindow() == boxGuard.data();
    for (QWidget* popup : popupsAfterClose) popup->close();  // so that the test goes on
    if (boxGuard) boxGuard->button(QMessageBox::Ok)->click();
  });
  FileDialogRequest request;
  request.title = "読込";
  request.defaultExtension = "txt";
  request.mustExist = true;
  const std::optional<std::string> chosen = CurrentPrompts().OpenFile(request);

  EXPECT_TRUE(stepFailed.isEmpty()) << stepFailed.toStdString();
  EXPECT_TRUE(completionsShown) << "no list of completions came up while typing";
  EXPECT_TRUE(popupsAfterClose.empty()) << "a pop-up of the file dialog stayed on screen";
  EXPECT_TRUE(boxHasKeyboard) << "the keyboard did not go to the box";
  EXPECT_EQ(chosen, std::optional<std::string>(folder.filePath(QStringLiteral("prog.txt")).toStdString()));
  DestroyWindow(dialog);
}

// ---- A full path typed key by key ------------------------------------------------------

// The open dialog starts in q, which holds a.txt; a full path is typed into its name field
// key by key, so that the list selects each folder on the way as it is named, and the list of
// completions shows. Return, with that list open or closed first, takes the file the path
// names, in the dialog's folder or elsewhere: no folder named on the way is taken for it.
TEST_F(ToolkitPromptsTest, AFullPathTypedKeyByKeyTakesTheFileItNames) {
  struct Case {
    const char* what;
    bool save;
    const char* typed;  // relative to the folder; typed as an absolute path
    bool closeList;     // Escape closes the list of completions before Return
  };
  const std::array<Case, 5> cases = {{
      {"a file of the dialog's folder", false, "q/a.txt", false},
      {"with the list closed", false, "q/a.txt", true},
      {"a file in a folder of it", false, "q/sub/b.txt", false},
      {"a file in another folder", false, "w/x/y/c.txt", false},
      {"a file saved over", true, "q/b.old.txt", false},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir root(folder.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("q/sub")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("w/x/y")));
    for (const char* file : {"q/a.txt", "q/b.old.txt", "q/sub/b.txt", "w/x/y/c.txt"}) {
      WriteFile(root.filePath(QString::fromUtf8(file)), "  ledon\n");
    }
    const QString q = root.filePath(QStringLiteral("q"));
    const QString typed = root.filePath(QString::fromUtf8(c.typed));
    FileDialogRequest request;
    request.filters = {{"Txt files(*.txt)", "*.txt"}, {"All Files(*.*)", "*.*"}};
    request.defaultExtension = "txt";
    request.mustExist = !c.save;
    request.overwritePrompt = false;

    bool completionsShown = false;
    QString stepFailed;
    WhenShown<QFileDialog> typist([&](QFileDialog* dialog) {
      auto* model = dialog->findChild<QFileSystemModel*>();
      auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      bool listed = false;
      QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog,
                       [&](const QString& path) { listed |= QDir(path) == QDir(q); });
      dialog->setDirectory(q);
      dialog->activateWindow();
      nameField->setFocus();
      if (!ToolkitRunsUntil([&] { return listed && QApplication::activeWindow() == dialog; })) {
        stepFailed = QStringLiteral("q was not listed, or the file dialog took no keyboard");
        dialog->reject();
        return;
      }
      // Qt's key codes of printable ASCII are the codes of its upper case.
      for (const QChar ch : typed) PressKey(ch.toUpper().unicode(), QString(ch));
      completionsShown = ToolkitRunsUntil([&] { return !VisiblePopups().empty(); });
      if (c.closeList) PressKey(Qt::Key_Escape);
      PressKey(Qt::Key_Return);
      if (dialog->isVisible()) {
        stepFailed = QStringLiteral("Return left the dialog open in ") + dialog->directory().absolutePath() +
                     QStringLiteral(" with the name \"") + nameField->text() + QLatin1Char('"');
        dialog->reject();
      }
    });
    const std::optional<std::string> chosen =
        c.save ? CurrentPrompts().SaveFile(request) : CurrentPrompts().OpenFile(request);

    EXPECT_TRUE(stepFailed.isEmpty()) << stepFailed.toStdString();
    EXPECT_TRUE(completionsShown) << "no list of completions came up while typing";
    EXPECT_EQ(chosen, std::optional<std::string>(typed.toStdString()));
    for (QWidget* popup : VisiblePopups()) popup->close();
  }
}

}  // namespace
}  // namespace vornik::platform
