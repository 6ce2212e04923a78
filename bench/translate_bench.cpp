// Translation of the longest program: 127 words with labels, jumps, calls,
// breaks and loops nested four deep; and of long pasted texts, whose cost must
// grow only linearly with their number of lines.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "translator/line_table.h"
#include "translator/translator.h"

namespace {

std::vector<std::string> LongestProgram() {
  std::vector<std::string> lines = {"# longest program", "start:"};
  int words = 0;
  auto add = [&](std::string line) {
    lines.push_back(std::move(line));
    ++words;
  };
  for (int block = 0; words + 15 <= 126; ++block) {
    const std::string label = "block" + std::to_string(block);
    lines.push_back(label + ":");
    add("loop 3");
    add("  loop 2     # nested");
    add("    loop 0x10");
    add("      loop 4");
    add("        addav r1");
    add("        move r2 a");
    add("        bsne " + label);
    add("      lend");
    add("      break");
    add("    lend");
    add("    mtr 7 -7");
    add("  lend");
    add("  sens 5 -3");
    add("lend");
    add("call start");
  }
  while (words < 126) add("suba 0x7F");
  add("jmp start");
  lines.push_back("end:");
  return lines;
}

void Fill(vornik::LineTable& table, const std::vector<std::string>& lines) {
  vornik::AllocateLineTable(static_cast<int32_t>(lines.size()), table);
  for (size_t i = 0; i < lines.size(); ++i) table.lines[i].text = lines[i];
}

// Translation alone, on a table built once.
void BM_TranslateLongestProgram(benchmark::State& bench) {
  const auto lines = LongestProgram();
  vornik::LineTable table;
  Fill(table, lines);
  vornik::TranslatorState state{&table};
  for (auto _ : bench) {
    benchmark::DoNotOptimize(vornik::TranslateProgram(state));
  }
  if (vornik::TranslateProgram(state) != -1 || state.wordCount != 127) {
    bench.SkipWithError("the program did not translate to 127 words");
  }
}
BENCHMARK(BM_TranslateLongestProgram);

// What the translate command does every time: rebuild the table, translate.
void BM_RebuildAndTranslate(benchmark::State& bench) {
  const auto lines = LongestProgram();
  vornik::LineTable table;
  vornik::TranslatorState state{&table};
  for (auto _ : bench) {
    Fill(table, lines);
    benchmark::DoNotOptimize(vornik::TranslateProgram(state));
  }
}
BENCHMARK(BM_RebuildAndTranslate);

// Translates the lines for every iteration; the text must end on the word limit (code 5).
void TranslateUntilTheWordLimit(benchmark::State& bench, const std::vector<std::string>& lines) {
  vornik::LineTable table;
  Fill(table, lines);
  vornik::TranslatorState state{&table};
  for (auto _ : bench) {
    benchmark::DoNotOptimize(vornik::TranslateProgram(state));
  }
  vornik::TranslateProgram(state);
  if (state.errorCode != vornik::kErrorProgramTooLong) {
    bench.SkipWithError("the text did not end on the word limit");
  }
}

// N label lines, every name a new one: pass 1 registers them all, pass 2 finds
// no instruction, and the text translates.
void BM_TranslateLabelLines(benchmark::State& bench) {
  const auto count = static_cast<int>(bench.range(0));
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) lines.push_back("label" + std::to_string(i) + ":");
  vornik::LineTable table;
  Fill(table, lines);
  vornik::TranslatorState state{&table};
  for (auto _ : bench) {
    benchmark::DoNotOptimize(vornik::TranslateProgram(state));
  }
  if (vornik::TranslateProgram(state) != -1) bench.SkipWithError("the labels did not translate");
  bench.SetItemsProcessed(bench.iterations() * count);
}
BENCHMARK(BM_TranslateLabelLines)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);

// N lines of blocks of instructions, labels, comments, blank lines, loops with
// a break, a jump back to the block's label and a call ahead to the next one.
// Pass 1 registers every label and pairs every loop; pass 2 stops at the 128th
// word with code 5.
void BM_TranslateMixedLines(benchmark::State& bench) {
  const auto count = static_cast<size_t>(bench.range(0));
  std::vector<std::string> lines;
  lines.reserve(count);
  for (int block = 0; lines.size() < count; ++block) {
    const std::string label = "block" + std::to_string(block);
    for (std::string line : {label + ":", std::string("  seta 1   # set A"),
                             std::string("# comment"), std::string(), std::string("loop 3"),
                             std::string("  adda 1"), std::string("  break"), std::string("lend"),
                             "jmp " + label, "call block" + std::to_string(block + 1)}) {
      if (lines.size() < count) lines.push_back(std::move(line));
    }
  }
  TranslateUntilTheWordLimit(bench, lines);
  bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_TranslateMixedLines)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One loop full of breaks, then N lines of closed loops: every break looks its
// loop up among all the loop links, its own being the oldest. Pass 2 stops at
// the 128th word with code 5.
void BM_TranslateBreaksAmongLoops(benchmark::State& bench) {
  const auto count = static_cast<size_t>(bench.range(0));
  std::vector<std::string> lines = {"loop 1"};
  lines.resize(vornik::kMaxCodeWords - 1, "break");
  lines.push_back("lend");
  lines.reserve(lines.size() + count);
  while (lines.size() < count + vornik::kMaxCodeWords) {
    lines.push_back("loop 1");
    lines.push_back("lend");
  }
  TranslateUntilTheWordLimit(bench, lines);
}
BENCHMARK(BM_TranslateBreaksAmongLoops)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
