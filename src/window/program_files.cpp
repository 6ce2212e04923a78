// Loading and saving program text files: CP932 bytes, CR LF line ends in the file, LF in
// the editor (the text-mode streams translate).
#include "window/program_files.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/dialog_manager.h"
#include "platform/editor.h"
#include "platform/prompts.h"
#include "platform/text_file.h"
#include "window/char_formats.h"
#include "window/file_name.h"

namespace vornik {
namespace {

// Bytes read per piece of a load.
constexpr size_t kPieceLimit = 1023;

constexpr std::string_view kLoadFailedText = "Can not load a data file.";
constexpr std::string_view kLoadFailedTitle = "error";
constexpr std::string_view kSaveFailedText = "保存失敗";

platform::FileDialogRequest MakeFileRequest(std::string title) {
  platform::FileDialogRequest request;
  request.title = std::move(title);
  request.filters = {{"Txt files(*.txt)", "*.txt"}, {"All Files(*.*)", "*.*"}};
  request.defaultExtension = "txt";
  return request;
}

void ShowFileCaption(WindowContext& context, std::string_view name) {
  std::string caption = "Lumetta (";
  caption += name;
  caption += ')';
  platform::SetWindowText(context.dialog, caption);
}

}  // namespace

void OnLoadCommand(WindowContext& context) {
  platform::FileDialogRequest request = MakeFileRequest("読込");
  request.mustExist = true;
  const std::optional<std::string> path = platform::CurrentPrompts().OpenFile(request);
  if (!path) {
    return;
  }
  if (LoadProgramFile(context, *path)) {
    return;
  }
  // The file could not be opened or not be read to its end: the editor keeps the user's text
  // as it stands, with its formats, its highlight and its modified flag, so an unsaved
  // program is not lost.
  platform::SetWindowText(context.dialog, "Lumetta");
  platform::MessageBox(context.dialog, kLoadFailedText, kLoadFailedTitle, platform::MessageIcon::Error);
}

void OnSaveCommand(WindowContext& context) {
  platform::FileDialogRequest request = MakeFileRequest("保存");
  request.overwritePrompt = true;
  request.proposedName = context.fileName;
  const std::optional<std::string> path = platform::CurrentPrompts().SaveFile(request);
  if (!path) {
    return;
  }
  if (!SaveProgramFile(context, *path)) {
    platform::MessageBox(context.dialog, kSaveFailedText, "", platform::MessageIcon::Error);
  }
}

bool LoadProgramFile(WindowContext& context, const std::string& path) {
  // The whole file is read before the editor is touched, so that a file that cannot be read
  // to its end (a read that fails or would wait, more bytes than the size limit) leaves the
  // editor's text, formats, highlight and modified flag as they were.
  //
  // The pieces join in file order; a NUL ends the text of its piece. They go in at the caret
  // as one insertion, decoded as one text: a double-byte character cut by the piece limit
  // arrives whole, and the editor lays the text out once, however long its lines.
  platform::TextFileReader reader;
  if (!reader.Open(path)) {
    return false;
  }
  std::string text;
  for (std::string piece; !(piece = reader.ReadPiece(kPieceLimit)).empty();) {
    text.append(piece, 0, piece.find('\0'));
  }
  if (reader.Failed()) {
    return false;
  }
  reader.Close();

  // The highlighted line's text is about to go, so its format is not restored.
  context.highlightedLine = -1;
  // Clearing the editor leaves its modified flag as it was: only the insertion that refills
  // the editor sets it, so an empty file leaves the flag alone.
  const bool modified = platform::EditorGetModify(context.editor);
  platform::EditorSetText(context.editor, "");
  platform::EditorSetModify(context.editor, modified);
  ApplyCharFormat(context, CharFormatKind::Plain);
  {
    const platform::EditorBulkEdit bulk(context.editor);
    if (!text.empty()) {
      platform::EditorReplaceSel(context.editor, text);
    }
    platform::EditorSetSel(context.editor, 0, 0);
  }
  context.fileName = FileNameOfPath(path);
  ShowFileCaption(context, context.fileName);
  return true;
}

bool SaveProgramFile(WindowContext& context, const std::string& path) {
  platform::TextFileWriter writer;
  if (!writer.Open(path)) {
    return false;
  }
  const platform::WindowHandle editor = context.editor;
  const int lineCount = platform::EditorLineCount(editor);
  // Room for the longest possible line: every line is written whole.
  const size_t room = static_cast<size_t>(platform::EditorTextLength(editor)) + 1;

  // Every line but the last comes with its own LF; only the last gets one from here.
  bool written = true;
  for (int line = 0; line + 1 < lineCount && written; ++line) {
    written = writer.Write(platform::EditorGetLine(editor, line, room));
  }
  if (written) {
    const std::string last = platform::EditorGetLine(editor, lineCount - 1, room);
    // An empty last line behind other lines is the end of the line before it: nothing to
    // write, so a loaded file saves unchanged. An editor whose only line is empty saves as
    // one line end.
    const bool endOfPreviousLine = lineCount > 1 && last.empty();
    const bool beginsWithCr = !last.empty() && last.front() == '\r';
    if (!endOfPreviousLine && !beginsWithCr) {
      written = writer.Write(last + "\n");
    }
  }
  // A write or close error (disk full and the like) fails the save like a file that cannot
  // be created: the name and the caption keep naming the last file that was written whole.
  const bool closed = writer.Close();
  if (!written || !closed) {
    return false;
  }
  context.fileName = FileNameOfPath(path);
  ShowFileCaption(context, context.fileName);
  return true;
}

}  // namespace vornik
