// The program file loader on arbitrary file contents: the bytes go into a file, the loader
// reads it into the real editor of the main dialog (offscreen). No crash, and the editor
// holds no more than the file did, with no NUL or Ctrl-Z byte in it.
//
// Bytes stay bytes: the editor holds the file's bytes as the load's rules leave them (see
// LoadedBytes), every character in the code it had, except that a character with several
// codes may come in another of its codes (UnicodeToCp932 writes its preferred one, or behind a
// kept lead byte one that does not pair with it). 変換 restyles every line without changing a
// byte; the save writes those bytes with CR LF line ends; and the saved file loads back as
// exactly its bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/cp932.h"
#include "platform/dialog_manager.h"
#include "platform/editor.h"
#include "platform/message_queue.h"
#include "platform/scripted_prompts.h"
#include "window/main_dialog.h"
#include "window/program_files.h"
#include "window/translate_command.h"
#include "window/window_context.h"

namespace {

using namespace vornik;

struct Harness {
  Harness() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "load_fuzz";
    static char* argv[] = {name, nullptr};
    application = new platform::Application(argc, argv);  // lives as long as the process
    prompts = new platform::ScriptedPrompts();             // answers every box at once
    dialog = OpenMainDialog();
    path = (std::filesystem::temp_directory_path() / ("vornik_load_fuzz_" + std::to_string(::getpid()) + ".txt"))
               .string();
  }
  platform::Application* application = nullptr;
  platform::ScriptedPrompts* prompts = nullptr;
  platform::WindowHandle dialog = platform::WindowHandle::None;
  std::string path;
};

Harness& TheHarness() {
  static Harness harness;
  return harness;
}

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "load_fuzz: %s\n", what);
    std::abort();
  }
}

// The bytes a load puts into the editor, from the rules of the file format rather than from
// the loader: the text-mode read (CR LF as LF; a Ctrl-Z ends the input), pieces up to and
// including an LF or of 1023 bytes, a NUL dropping the rest of its piece, the pieces joined;
// then every CR LF and every lone CR one line break, as the editor takes them.
std::string LoadedBytes(std::string_view file) {
  std::string read;
  for (size_t i = 0; i < file.size() && file[i] != '\x1A'; ++i) {
    if (file[i] != '\r' || i + 1 == file.size() || file[i + 1] != '\n') read += file[i];
  }
  std::string joined;
  for (size_t start = 0; start < read.size();) {
    size_t end = std::min(read.size(), start + 1023);
    const size_t lineEnd = read.find('\n', start);
    if (lineEnd < end) end = lineEnd + 1;
    const std::string_view piece = std::string_view(read).substr(start, end - start);
    joined += piece.substr(0, piece.find('\0'));
    start = end;
  }
  std::string text;
  for (size_t i = 0; i < joined.size(); ++i) {
    if (joined[i] == '\r' && i + 1 < joined.size() && joined[i + 1] == '\n') continue;
    text += joined[i] == '\r' ? '\n' : joined[i];
  }
  return text;
}

// Whether `held` is `loaded` with characters in other codes of themselves at most.
bool SameCharactersInTheirCodes(const std::string& loaded, const std::string& held) {
  if (held.size() != loaded.size()) return false;
  size_t at = 0;
  for (const char32_t c : platform::Cp932ToUnicode(loaded)) {
    const auto length = static_cast<size_t>(platform::Cp932ByteLength(c));
    const std::string_view was = std::string_view(loaded).substr(at, length);
    const std::string_view now = std::string_view(held).substr(at, length);
    if (was != now && platform::Cp932ToUnicode(now) != std::u32string(1, c)) return false;
    at += length;
  }
  return at == loaded.size();
}

// The save's bytes for the editor's text: LF as CR LF, and a line end behind a last line that
// has none (also behind the only, empty line).
std::string SavedBytes(const std::string& text) {
  std::string saved;
  for (const char c : text) saved += c == '\n' ? "\r\n" : std::string(1, c);
  if (text.empty() || text.back() != '\n') saved += "\r\n";
  return saved;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Fontconfig, below the toolkit's font handling, keeps blocks that the leak checker takes
// for lost; they are none of the loader's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TheHarness();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Harness& harness = TheHarness();
  {
    std::ofstream out(harness.path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  WindowContext& context = TheWindowContext();
  const bool loaded = LoadProgramFile(context, harness.path);
  std::remove(harness.path.c_str());  // no file is left behind when the run ends
  Check(loaded, "an existing file did not load");
  platform::ProcessPendingMessages();
  harness.prompts->messages.clear();

  const std::string text = platform::EditorGetText(context.editor);
  Check(text.size() <= size, "the editor holds more than the file");
  Check(platform::EditorTextLength(context.editor) >= 0 &&
            static_cast<size_t>(platform::EditorTextLength(context.editor)) <= size,
        "the editor's length exceeds the file's");
  Check(text.find('\0') == std::string::npos, "a NUL reached the editor");
  Check(text.find('\x1A') == std::string::npos, "text behind a Ctrl-Z reached the editor");
  Check(platform::EditorLineCount(context.editor) >= 1, "the editor has no line");
  Check(context.highlightedLine == -1, "the highlight survived the load");

  const std::string expected = LoadedBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  Check(SameCharactersInTheirCodes(expected, text), "a loaded character changed");
  Check(text == platform::UnicodeToCp932(platform::Cp932ToUnicode(expected)), "a character is not in its written code");

  OnTranslateCommand(context);  // every line read and restyled, then marked or highlighted
  platform::ProcessPendingMessages();
  harness.prompts->messages.clear();
  Check(platform::EditorGetText(context.editor) == text, "restyling changed the text");

  Check(SaveProgramFile(context, harness.path), "the save failed");
  const std::string saved = ReadFile(harness.path);
  Check(saved == SavedBytes(text), "the save wrote other bytes than the editor holds");
  const bool reloaded = LoadProgramFile(context, harness.path);
  std::remove(harness.path.c_str());
  Check(reloaded, "the saved file did not load");
  Check(platform::EditorGetText(context.editor) == LoadedBytes(saved), "the saved file loads as other bytes");
  harness.prompts->messages.clear();
  return 0;
}
