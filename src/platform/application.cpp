// The application object: the toolkit's QApplication, the fonts that draw Japanese text,
// and the message queue's link to the toolkit.
#include <QApplication>
#include <QFont>

#include "platform/internal/dialog_units.h"
#include "platform/internal/dialog_widgets.h"
#include "platform/internal/first_paint_report.h"
#include "platform/internal/message_pump.h"
#include "platform/internal/timer_table.h"
#include "platform/message_queue.h"

namespace vornik::platform {
namespace {

QApplication* theApplication = nullptr;

// The Windows face names of the program, and the Japanese faces of this machine that
// stand in for them wherever a font is asked for by name.
void InstallFonts() {
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), internal::MapFaceName("ＭＳ Ｐゴシック"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), internal::MapFaceName("ＭＳ ゴシック"));
  // Message boxes and file dialogs use the application font: the dialog font's face.
  QApplication::setFont(internal::DialogFont("ＭＳ Ｐゴシック", 9));
}

}  // namespace

Application::Application(int& argc, char** argv) {
  theApplication = new QApplication(argc, argv);
  InstallFonts();
  internal::StartMessagePump();
  internal::FirstPaintReport::InstallIfAsked();
}

Application::~Application() {
  internal::DestroyAllDialogs();
  internal::KillAllTimers();
  internal::StopMessagePump();
  delete theApplication;
  theApplication = nullptr;
}

}  // namespace vornik::platform
