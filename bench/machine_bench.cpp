// Machine steps per second, stepped as the worker of a continuous run steps:
// an atomic running flag read before every step.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine/machine_state.h"
#include "machine/program_memory.h"
#include "machine/step_machine.h"
#include "translator/line_table.h"
#include "translator/translator.h"

namespace {

using namespace vornik;

constexpr int kStepsPerIteration = 1000;

// Nested counted loops around one addition, forever.
const std::vector<std::string> kLoopProgram = {
    "top:", "loop 0", "loop 0", "loop 0", "adda 1", "lend", "lend", "lend", "jmp top"};

// Moves, register arithmetic, shifts, compares and branches, forever.
const std::vector<std::string> kArithmeticProgram = {
    "top:",       "seta 0x5A",  "setb 0x3C", "move r1 a", "addav b", "subbv r1",
    "xorav b",    "andbv a",    "orav r1",   "rold 3",    "rorb 1",  "move r2 b",
    "cmpav r2",   "bgt top",    "addb 7",    "cmpbv r1",  "jmp top"};

// Translates the lines and lays the words into memory as the window does.
ProgramMemory Load(const std::vector<std::string>& lines) {
  LineTable table;
  AllocateLineTable(static_cast<int32_t>(lines.size()), table);
  for (size_t i = 0; i < lines.size(); ++i) table.lines[i].text = lines[i];
  TranslatorState translator(&table);
  if (TranslateProgram(translator) != -1) std::abort();
  ProgramMemory memory;
  memory.bytes.fill(0xFF);
  for (int32_t w = 0; w < translator.wordCount; ++w) {
    const auto word = static_cast<uint16_t>(table.lines[table.codeToLine[w]].code);
    memory.bytes[2 * w] = static_cast<uint8_t>(word >> 8);
    memory.bytes[2 * w + 1] = static_cast<uint8_t>(word & 0xFF);
  }
  return memory;
}

std::atomic<bool> running{true};

template <typename Step>
void StepLikeTheWorker(benchmark::State& bench, Step step) {
  for (auto _ : bench) {
    for (int i = 0; i < kStepsPerIteration; ++i) {
      if (!running.load(std::memory_order_relaxed) || step() != 0) {
        bench.SkipWithError("the program stopped");
        return;
      }
    }
  }
  bench.SetItemsProcessed(bench.iterations() * kStepsPerIteration);
}

void BM_LoopProgram(benchmark::State& bench) {
  const ProgramMemory memory = Load(kLoopProgram);
  MachineState state;
  StepLikeTheWorker(bench, [&] { return StepMachine(state, memory); });
}
BENCHMARK(BM_LoopProgram);

void BM_ArithmeticProgram(benchmark::State& bench) {
  const ProgramMemory memory = Load(kArithmeticProgram);
  MachineState state;
  StepLikeTheWorker(bench, [&] { return StepMachine(state, memory); });
}
BENCHMARK(BM_ArithmeticProgram);

// The worker's own call: the process-wide state on the process-wide memory.
void BM_LoopProgramProcessWide(benchmark::State& bench) {
  programMemory = Load(kLoopProgram);
  machineState.pc = 0;  // the reset after a translation
  machineState.loopDepth = 0;
  machineState.callDepth = 0;
  StepLikeTheWorker(bench, [] { return StepMachine(); });
}
BENCHMARK(BM_LoopProgramProcessWide);

}  // namespace

BENCHMARK_MAIN();
