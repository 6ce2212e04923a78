// The continuous run's speed: steps per second through the worker loop (RunWorker, with its
// test of the running flag before every step) next to a bare StepMachine loop, both on the
// process-wide machine running the same program: a long nested loop that ends with err.
// The worker loop should cost at most 10 % more than the bare loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine/machine_state.h"
#include "machine/step_machine.h"
#include "platform/message_queue.h"
#include "translator/line_table.h"
#include "translator/translator.h"
#include "window/run_control.h"
#include "window/translate_command.h"
#include "window/window_context.h"

namespace vornik::run_bench {

// 256 x 256 passes of the inner body, then err.
const std::vector<std::string> kProgram = {"loop 0\n", "loop 0\n", "adda 1\n", "addb 3\n", "lend\n", "lend\n", "err"};

void LoadProgram() {
  WindowContext& context = TheWindowContext();
  AllocateLineTable(static_cast<int32_t>(kProgram.size()), context.lineTable);
  int32_t position = 0;
  for (size_t i = 0; i < kProgram.size(); ++i) {
    SourceLine& line = context.lineTable.lines[i];
    line.text = kProgram[i];
    line.startPos = position;
    line.endPos = position + static_cast<int32_t>(line.text.size());
    position = line.endPos;
  }
  if (TranslateProgram(context.translator) != -1) std::abort();
  LoadProgramMemory(context);
}

void RestartMachine() {
  machineState.pc = 0;
  machineState.loopDepth = 0;
  machineState.callDepth = 0;
}

// The stop message of each run, to no window: popped so the queue does not grow.
void DropPostedMessages() {
  platform::Message message;
  while (platform::PeekMessage(message)) {
  }
}

int64_t StepsPerRun() {
  RestartMachine();
  int64_t steps = 1;  // the stopping call counts as a step of the run too
  while (StepMachine() == 0) ++steps;
  return steps;
}

void BM_BareStepLoop(benchmark::State& state) {
  const int64_t steps = StepsPerRun();
  for (auto _ : state) {
    state.PauseTiming();
    RestartMachine();
    state.ResumeTiming();
    int code = 0;
    while ((code = StepMachine()) == 0) {
    }
    benchmark::DoNotOptimize(code);
  }
  state.counters["steps_per_second"] =
      benchmark::Counter(static_cast<double>(steps) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_WorkerLoop(benchmark::State& state) {
  WindowContext& context = TheWindowContext();
  const int64_t steps = StepsPerRun();
  for (auto _ : state) {
    state.PauseTiming();
    RestartMachine();
    DropPostedMessages();
    context.translated.store(true);
    context.workerActive.store(true);
    context.running.store(true);
    state.ResumeTiming();
    RunWorker();
  }
  DropPostedMessages();
  state.counters["steps_per_second"] =
      benchmark::Counter(static_cast<double>(steps) * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_BareStepLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkerLoop)->Unit(benchmark::kMicrosecond);

}  // namespace vornik::run_bench

int main(int argc, char** argv) {
  // Post, which the worker loop uses for its stop message, needs the toolkit's application.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  vornik::platform::Application application(argc, argv);
  // No dialog: the worker loop reaches the context as it does in the program, and posts to no
  // window.
  vornik::CurrentContext.store(&vornik::TheWindowContext());
  vornik::run_bench::LoadProgram();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
