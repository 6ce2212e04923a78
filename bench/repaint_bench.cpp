// The UI thread's cost of a running "wait 0" loop: every wait asks for a repaint of the
// dialog. The real main dialog (offscreen) runs the loop for a second while its message loop
// takes and dispatches messages as the modal loop does; reported are the UI thread's CPU
// time as a share of the wall time, the paints per second and the longest gap between two
// paints. Side by side: paints as soon as asked for (the spacing off) and at most one per
// display refresh (as the program runs). Goal: under 10 % of the UI thread with paints
// spaced, the longest gap within about one refresh. It reports; it does not fail.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/dialog_manager.h"
#include "platform/editor.h"
#include "platform/internal/message_pump.h"
#include "platform/internal/refresh_period.h"
#include "platform/message_queue.h"
#include "platform/scripted_prompts.h"
#include "window/control_ids.h"
#include "window/main_dialog.h"
#include "window/window_context.h"
#include "run_on_dialog.h"

namespace {

using namespace vornik;
using Clock = std::chrono::steady_clock;

constexpr auto kRunTime = std::chrono::seconds(1);

double ThreadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A click on START/PAUSE, dispatched through the loop with whatever comes before it.
void ClickStartPause(platform::WindowHandle dialog) {
  const uintptr_t param = platform::MakeCommandParam(kIdStartPause, platform::kButtonClicked);
  platform::Post({dialog, platform::kMsgCommand, param, 0});
  platform::Message message;
  do {
    platform::GetMessage(message);
    platform::DispatchMessage(message);
  } while (message.id != platform::kMsgCommand || message.wParam != param);
}

// Arg 0: every paint as soon as asked for; 1: at most one per display refresh.
void BM_WaitZeroRun(benchmark::State& state) {
  const platform::WindowHandle dialog = TheWindowContext().dialog;
  platform::internal::SetPaintSpacingForTesting(state.range(0) != 0 ? -1 : 0);
  double cpu = 0, wall = 0, largestGap = 0;
  int64_t paints = 0;
  for (auto _ : state) {
    ClickStartPause(dialog);
    const double cpuStart = ThreadCpuSeconds();
    const Clock::time_point start = Clock::now();
    Clock::time_point lastPaint = start;
    platform::Message message;
    while (Clock::now() - start < kRunTime) {
      platform::GetMessage(message);
      if (message.id == platform::kMsgPaint && message.target == dialog) {
        const Clock::time_point now = Clock::now();
        largestGap = std::max(largestGap, std::chrono::duration<double>(now - lastPaint).count());
        lastPaint = now;
        ++paints;
      }
      platform::DispatchMessage(message);
    }
    cpu += ThreadCpuSeconds() - cpuStart;
    wall += std::chrono::duration<double>(Clock::now() - start).count();
    ClickStartPause(dialog);  // PAUSE, which waits for the worker
  }
  platform::internal::SetPaintSpacingForTesting(-1);
  state.counters["ui_cpu_pct"] = 100 * cpu / wall;
  state.counters["paints_per_s"] = double(paints) / wall;
  state.counters["max_paint_gap_ms"] = largestGap * 1e3;
  state.counters["refresh_ms"] = platform::internal::RefreshPeriodSeconds(nullptr) * 1e3;
}
BENCHMARK(BM_WaitZeroRun)->ArgName("spaced")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  platform::Application application(argc, argv);
  platform::ScriptedPrompts prompts;  // answers the translation's box
  const platform::WindowHandle dialog = OpenMainDialog();
  platform::EditorSetText(TheWindowContext().editor, "top:\n  wait 0\n  jmp top");
  platform::Post({dialog, platform::kMsgCommand, platform::MakeCommandParam(kIdTranslate, 0), 0});
  platform::ProcessPendingMessages();
  if (!TheWindowContext().translated) return 1;
  return RunBenchmarksOnDialog(dialog);
}
