// The yardstick of the start-up benchmark (startup_compare.sh): a minimal Qt Widgets dialog
// of the main dialog's size with an editor and a few buttons, and nothing else. It reports
// its first paint through the same probe as the program.
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "platform/internal/first_paint_report.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  vornik::platform::internal::FirstPaintReport::InstallIfAsked();
  QWidget dialog;
  dialog.setWindowTitle(QStringLiteral("Minimal"));
  dialog.resize(700, 488);  // the main dialog's size in pixels with its font
  auto* editor = new QPlainTextEdit(&dialog);
  editor->setGeometry(10, 40, 400, 400);
  const char* const captions[] = {"読込", "保存", "変換", "START", "STEP", "RESET", "転送"};
  int x = 8;
  for (const char* caption : captions) {
    auto* button = new QPushButton(QString::fromUtf8(caption), &dialog);
    button->setGeometry(x, 8, 50, 24);
    x += 56;
  }
  dialog.show();
  return application.exec();
}
