// The program editor: a rich text control addressed in bytes of code page 932.
//
// Positions count CP932 bytes (a double-byte character counts two, a line break one).
// Texts going in and out are CP932 bytes. Lines are separated by LF: every line but the
// last comes back with its LF, the last without. A lone CR or a CR LF pair in inserted
// text becomes one line break, as on a rich edit control. What the user types, commits
// or pastes goes in only as far as a file can hold it: a character with a CP932
// counterpart (the wave dash, the yen sign...) as that counterpart; control characters
// other than tab and the line breaks, and characters that CP932 cannot hold, stay out with
// a beep while the rest goes in. So nothing entered is lost on the way to a file and back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/window_handle.h"

namespace vornik::platform {

struct CharFormat {
  std::string faceName;    // UTF-8; "ＭＳ ゴシック" maps to the machine's Japanese monospace font
  int heightTwips = 200;   // 1/20 point
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  Colour colour = 0;
  uint8_t charSet = 128;
};

// Creates the editor as child `id` of the dialog, at x, y with the given size in pixels
// of the dialog's client area.
WindowHandle CreateEditor(WindowHandle dialog, int id, int x, int y, int width, int height);

int EditorLineCount(WindowHandle editor);  // at least 1
// Position of the first character of the line, or -1 when there is no such line.
int EditorLineIndex(WindowHandle editor, int line);
// The line's bytes, at most `room` of them (no terminator is counted). Empty for no such line.
std::string EditorGetLine(WindowHandle editor, int line, size_t room);
// The whole text in CP932 bytes, lines joined by LF.
std::string EditorGetText(WindowHandle editor);
int EditorTextLength(WindowHandle editor);

// Selection from start to end; end -1 (or beyond the text) means the end of the text,
// start -1 removes the selection and puts the caret at the end. Positions inside a
// double-byte character move to its start.
void EditorSetSel(WindowHandle editor, int start, int end);
void EditorGetSel(WindowHandle editor, int& start, int& end);

// Replaces the selection with the text; the caret ends behind it, nothing stays selected.
// The replacement cannot be undone and sets the modified flag.
void EditorReplaceSel(WindowHandle editor, std::string_view cp932);
// Replaces the whole text (sets the modified flag). The caret goes to the start.
void EditorSetText(WindowHandle editor, std::string_view cp932);

// Sets the format on the selection, or, with an empty selection, on the text typed or
// inserted next. Set on the empty editor, it is also the editor's default format: text
// without a format of its own shows in it, and so does text typed once all text has been
// removed. Returns false when the editor refuses it.
bool EditorSetCharFormat(WindowHandle editor, const CharFormat& format);
// The format of the character at the position (the insertion format at the end).
CharFormat EditorGetCharFormat(WindowHandle editor, int position);

bool EditorGetModify(WindowHandle editor);
void EditorSetModify(WindowHandle editor, bool modified);

// Test seam: make the editor refuse every format from now on.
void EditorRefuseCharFormats(WindowHandle editor, bool refuse);

}  // namespace vornik::platform
