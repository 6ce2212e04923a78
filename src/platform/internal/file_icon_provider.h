// Platform-internal: what the file dialogs show beside each entry of a folder.
#pragma once

class QAbstractFileIconProvider;

namespace vornik::platform::internal {

// Icons and type texts from an entry's name and kind (folder, file, link) only: listing a
// folder never opens or reads the files in it, so a FIFO without a writer, a device or a
// file like /proc/kmsg whose read blocks cannot stop the dialog. One provider for every
// file dialog; it lives as long as the process. Created on the UI thread.
QAbstractFileIconProvider* NameOnlyIconProvider();

}  // namespace vornik::platform::internal
