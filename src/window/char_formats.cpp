// The editor's plain, highlight and fault formats.
#include "window/char_formats.h"

#include "platform/prompts.h"

namespace vornik {

platform::CharFormat MakeCharFormat(CharFormatKind kind) {
  // Every format sets face, size, colour and character set, and switches italic,
  // underline and strike-out off.
  platform::CharFormat format;
  format.faceName = "ＭＳ ゴシック";
  format.heightTwips = 200;
  format.bold = kind != CharFormatKind::Plain;
  format.italic = false;
  format.underline = false;
  format.strikeOut = false;
  format.colour = kind == CharFormatKind::Fault ? platform::Rgb(255, 0, 0) : platform::Rgb(0, 0, 0);
  format.charSet = 128;
  return format;
}

void ApplyCharFormat(WindowContext& context, CharFormatKind kind) {
  if (!platform::EditorSetCharFormat(context.editor, MakeCharFormat(kind))) {
    platform::MessageBox(context.editor, "EM_SETCHARFORMAT失敗です", "Error", platform::MessageIcon::None);
  }
}

}  // namespace vornik
