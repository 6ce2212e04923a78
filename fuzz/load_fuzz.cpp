// The program file loader on arbitrary file contents: the bytes go into a file, the loader
// reads it into the real editor of the main dialog (offscreen). No crash, and the editor
// holds no more than the file did, with no NUL or Ctrl-Z byte in it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dialog_manager.h"
#include "platform/editor.h"
#include "platform/message_queue.h"
#include "platform/scripted_prompts.h"
#include "window/main_dialog.h"
#include "window/program_files.h"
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
  return 0;
}
