// Prompts: the scripted implementation records and answers; the toolkit's message box and
// file dialogs keep our queue running while they are open and return what was chosen.
#include "platform/prompts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "platform/dialog_recorder.h"
#include "platform/internal/window_registry.h"
#include "platform/scripted_prompts.h"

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

TEST_F(ToolkitPromptsTest, TheFileDialogsTakeTheRequestAndReturnTheChoice) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  FileDialogRequest request;
  request.title = "保存";
  request.filters = {{"Txt files(*.txt)", "*.txt"}, {"All files", "*.*"}};
  request.defaultExtension = "txt";
  request.overwritePrompt = true;
  request.proposedName = (folder.path() + "/prog").toStdString();

  QFileDialog::FileMode mode = QFileDialog::Directory;
  QStringList filters;
  QString suffix;
  bool confirmsOverwrite = false;
  WhenShown<QFileDialog> saver([&](QFileDialog* dialog) {
    mode = dialog->fileMode();
    filters = dialog->nameFilters();
    suffix = dialog->defaultSuffix();
    confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
    static_cast<QDialog*>(dialog)->accept();  // as the Save button does
  });
  const std::optional<std::string> saved = CurrentPrompts().SaveFile(request);
  EXPECT_EQ(saved, std::optional<std::string>((folder.path() + "/prog.txt").toStdString()));
  EXPECT_EQ(mode, QFileDialog::AnyFile);
  EXPECT_EQ(filters, (QStringList{"Txt files(*.txt)", "All files (*.*)"}));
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

}  // namespace
}  // namespace vornik::platform
