// The file dialogs' icon provider. Qt's own guesses a file's type from its contents where
// the name does not settle it, and reads the file to do so; this one goes by the name.
#include "platform/internal/file_icon_provider.h"

#include <QCoreApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QMimeType>

namespace vornik::platform::internal {
namespace {

class NameOnlyProvider final : public QFileIconProvider {
 public:
  using QFileIconProvider::icon;  // the folder, file, drive... icons of the style

  // No icon of the entry's own: the folder model then shows the folder or the file icon.
  QIcon icon(const QFileInfo& /*info*/) const override { return {}; }

  // The texts of Qt's own provider, in its translation context, except that a file's type
  // comes from its name alone.
  QString type(const QFileInfo& info) const override {
    if (info.isRoot()) {
      return QCoreApplication::translate("QAbstractFileIconProvider", "Drive");
    }
    if (info.isFile()) {
      const QMimeType mime = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
      return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }
    if (info.isDir()) {
      return QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms");
    }
    if (info.isSymLink()) {
      return QCoreApplication::translate("QAbstractFileIconProvider", "Shortcut", "All other platforms");
    }
    return QCoreApplication::translate("QAbstractFileIconProvider", "Unknown");
  }
};

}  // namespace

QAbstractFileIconProvider* NameOnlyIconProvider() {
  // Never destroyed: a folder model may still hold it while the process ends.
  static auto* provider = new NameOnlyProvider;
  return provider;
}

}  // namespace vornik::platform::internal
