// Platform-internal: the editor's character formats in the toolkit's terms.
#pragma once

#include <QFont>
#include <QTextCharFormat>

#include "platform/editor.h"

namespace vornik::platform::internal {

// The face "ＭＳ ゴシック" becomes the machine's Japanese monospace font; the face as given
// and the character set are kept in the format, so that they read back unchanged.
QTextCharFormat ToTextCharFormat(const CharFormat& format);
// What the format sets; what it leaves unset comes from the widget's font.
CharFormat FromTextCharFormat(const QTextCharFormat& format, const QFont& widgetFont);

}  // namespace vornik::platform::internal
