// The application object: the toolkit's QApplication, the fonts that draw Japanese text,
// the toolkit's own translations, and the message queue's link to the toolkit.
#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/internal/dialog_units.h"
#include "platform/internal/dialog_widgets.h"
#include "platform/internal/first_paint_report.h"
#include "platform/internal/message_pump.h"
#include "platform/internal/timer_table.h"
#include "platform/message_queue.h"

namespace vornik::platform {
namespace {

QApplication* theApplication = nullptr;

// The arguments the toolkit is handed: the program's name alone. The program ignores its
// command line, so none of the toolkit's own options (-reverse, -style, -platform...)
// acts. QApplication keeps referring to both for its whole life.
int toolkitArgc = 1;
char defaultProgramName[] = "vorniksim";
char* toolkitArgv[] = {defaultProgramName, nullptr};

// The Windows face names of the program, and the Japanese faces of this machine that
// stand in for them wherever a font is asked for by name.
void InstallFonts() {
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), internal::MapFaceName("ＭＳ Ｐゴシック"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), internal::MapFaceName("ＭＳ ゴシック"));
  // Message boxes and file dialogs use the application font: the dialog font's face.
  QApplication::setFont(internal::DialogFont("ＭＳ Ｐゴシック", 9));
}

// Qt's own dialogs and buttons (the file dialogs above all) speak the language of the
// user's locale, from Qt's translations where they are installed. The program's own texts
// are never translated. A right-to-left language does not mirror the dialog.
void InstallToolkitTranslations() {
  auto* translator = new QTranslator(theApplication);
  if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  }
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

}  // namespace

Application::Application(int& argc, char** argv) {
  if (argc > 0 && argv[0] != nullptr) {
    toolkitArgv[0] = argv[0];
  }
  theApplication = new QApplication(toolkitArgc, toolkitArgv);
  InstallToolkitTranslations();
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
