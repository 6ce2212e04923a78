// Platform-internal: what the user's typed, committed and pasted text becomes on its way
// into the program editor. Every character of it passes this one filter, so that nothing
// entered is lost or changed between the editor, the file and the next load: characters
// that CP932 holds, tab and line breaks go in. A character that CP932 writes differently
// goes in as its CP932 counterpart (the wave dash of Linux input methods as the full-width
// tilde, the em dash, the overline and the broken bar as the codes that JIS X 0208 and
// the IBM rows give them, the yen sign as the backslash byte that CP932 shows as one), and
// the spaces of other widths that web pages hold (the no-break space above all) as the
// space; every other character is left out, and the rest of the text goes in.
#pragma once

#include <QString>

namespace vornik::platform::internal {

// The character that the input character enters the editor as, or 0 when it stays out:
// control characters other than tab, LF and CR (DEL among them), the private characters
// U+F700 to U+F7FF that stand for the bytes kept from a loaded file, characters that CP932
// cannot hold and have no counterpart. The line and paragraph separators become LF, the
// other spaces the space.
char32_t EditorInputCharacter(char32_t c);

struct EditorInput {
  QString text;          // what enters the editor
  bool leftOut = false;  // some character stayed out (the user hears a beep)
};
// The text as it enters the editor, each character as EditorInputCharacter gives it
// (a surrogate pair is one character, a lone surrogate stays out).
EditorInput FilterEditorInput(const QString& text);

}  // namespace vornik::platform::internal
