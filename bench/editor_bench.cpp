// The editor's work on the real main dialog, offscreen, driven by the commands a user's clicks
// produce: 変換 (every line read and restyled), 読込 of whole files and of one long line, STEP,
// and START followed by PAUSE. Each is measured at sizes far apart, so that the growth shows:
// the bulk operations should grow linearly with the text, STEP and PAUSE not at all.
#include <unistd.h>

#include <benchmark/benchmark.h>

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
#include "window/control_ids.h"
#include "window/main_dialog.h"
#include "window/window_context.h"

namespace vornik::editor_bench {
namespace {

platform::WindowHandle dialog = platform::WindowHandle::None;
platform::ScriptedPrompts* prompts = nullptr;

void Command(int id) {
  platform::Post({dialog, platform::kMsgCommand, platform::MakeCommandParam(uint16_t(id), platform::kButtonClicked), 0});
  platform::ProcessPendingMessages();
  prompts->messages.clear();
}

// A loop of two instructions whose jump stands behind `comments` comment lines, so that a STEP
// moves the highlight between the two ends of the text.
std::string LoopProgram(int64_t comments) {
  std::string text = "top:\nadda 1\n";
  for (int64_t i = 0; i < comments; ++i) text += "# comment " + std::to_string(i) + "\n";
  return text + "jmp top";
}

// Puts the program into the editor and translates it (not measured).
void TranslateLoopProgram(benchmark::State& state, int64_t lines) {
  platform::EditorSetText(TheWindowContext().editor, LoopProgram(lines - 3));
  Command(kIdTranslate);
  if (!TheWindowContext().translated.load()) state.SkipWithError("the program did not translate");
}

std::string TempPath() {
  return (std::filesystem::temp_directory_path() / ("vornik_editor_bench_" + std::to_string(::getpid()) + ".txt"))
      .string();
}

// Loads the file through the load button, as often as the benchmark asks.
void LoadRepeatedly(benchmark::State& state, const std::string& bytes) {
  const std::string path = TempPath();
  std::ofstream(path, std::ios::binary) << bytes;
  for (auto _ : state) {
    prompts->fileAnswers.push_back(path);
    Command(kIdLoad);
  }
  std::remove(path.c_str());
  if (platform::EditorTextLength(TheWindowContext().editor) == 0) state.SkipWithError("nothing was loaded");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// 変換 of a program of state.range(0) lines: every line read into the table and restyled.
void BM_Translate(benchmark::State& state) {
  TranslateLoopProgram(state, state.range(0));
  for (auto _ : state) Command(kIdTranslate);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// 読込 of a file of state.range(0) bytes in lines of 16 bytes (CR LF included).
void BM_LoadLines(benchmark::State& state) {
  std::string bytes;
  for (int64_t i = 0; static_cast<int64_t>(bytes.size()) < state.range(0); ++i) {
    const std::string number = std::to_string(i % 100000);
    bytes += "adda 1 # " + std::string(5 - number.size(), '0') + number + "\r\n";
  }
  LoadRepeatedly(state, bytes);
}

// 読込 of a file that is one line of state.range(0) bytes.
void BM_LoadOneLine(benchmark::State& state) {
  std::string bytes;
  for (int64_t i = 0; static_cast<int64_t>(bytes.size()) < state.range(0); ++i) bytes += std::to_string(i) + ' ';
  bytes.resize(static_cast<size_t>(state.range(0)));
  LoadRepeatedly(state, bytes + "\r\n");
}

// One STEP in a program of state.range(0) lines: the highlight moves across the whole text.
void BM_Step(benchmark::State& state) {
  TranslateLoopProgram(state, state.range(0));
  for (auto _ : state) Command(kIdStep);
}

// START and PAUSE in a program of state.range(0) lines: the worker starts, is joined, and the
// line of the pc is checked and highlighted.
void BM_StartPause(benchmark::State& state) {
  TranslateLoopProgram(state, state.range(0));
  for (auto _ : state) {
    Command(kIdStartPause);
    Command(kIdStartPause);
  }
}

BENCHMARK(BM_Translate)->Arg(4000)->Arg(40000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLines)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOneLine)->Arg(400 << 10)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step)->Arg(200)->Arg(40000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartPause)->Arg(200)->Arg(40000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornik::editor_bench

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  vornik::platform::Application application(argc, argv);
  vornik::platform::ScriptedPrompts prompts;  // answers every box at once
  vornik::editor_bench::prompts = &prompts;
  vornik::editor_bench::dialog = vornik::OpenMainDialog();
  vornik::platform::ProcessPendingMessages();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
