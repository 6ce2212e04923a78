// The program editor: a rich text control addressed in bytes of code page 932.
//
// Positions count CP932 bytes (a double-byte character counts two, a line break one).
// Texts going in and out are CP932 bytes. Lines are separated by LF: every line but the
// last comes back with its LF, the last without. A lone CR or a CR LF pair in inserted
// text becomes one line break, as on a rich edit control. What the user types, commits
// or pastes goes in, character by character, only as far as a file can hold it: a
// character with a CP932 counterpart (the wave dash, the yen sign...) as that counterpart,
// the no-break space and the other spaces of web pages as the space; control characters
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
// The line's bytes, as many whole characters as fit into `room` bytes (no terminator is
// counted; a double-byte character that does not fit is left out whole). Empty for no such
// line.
std::string EditorGetLine(WindowHandle editor, int line, size_t room);
// The whole text in CP932 bytes, lines joined by LF.
std::string EditorGetText(WindowHandle editor);
int EditorTextLength(WindowHandle editor);
// Whether the editor holds exactly these bytes from the position on, with both ends between
// characters. Costs only the length of the bytes, not of the text.
bool EditorHolds(WindowHandle editor, int start, std::string_view cp932);

// Selection from start to end; end -1 (or beyond the text) means the end of the text,
// start -1 removes the selection and puts the caret at the end. Positions inside a
// double-byte character move to its start.
void EditorSetSel(WindowHandle editor, int start, int end);
void EditorGetSel(WindowHandle editor, int& start, int& end);

// Replaces the selection with the text; the caret ends behind it, nothing stays selected.
// The replacement cannot be undone and sets the modified flag. Where the selection holds
// these very bytes already, only their format changes: every byte stays where it was.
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

// While one of these lives, the selection, formats and replacements of the editor act on a
// cursor of its own inside one edit block: the editor neither scrolls nor lays its text out
// again until the outermost one ends, and then shows that cursor's selection once. For the
// operations over many lines (a load, the restyling of every line). Scopes nest.
class EditorBulkEdit {
 public:
  explicit EditorBulkEdit(WindowHandle editor);
  ~EditorBulkEdit();
  EditorBulkEdit(const EditorBulkEdit&) = delete;
  EditorBulkEdit& operator=(const EditorBulkEdit&) = delete;

 private:
  WindowHandle editor_;
};

// Test seam: make the editor refuse every format from now on.
void EditorRefuseCharFormats(WindowHandle editor, bool refuse);

}  // namespace vornik::platform
