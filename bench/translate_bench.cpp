// Translation of the longest program: 127 words with labels, jumps, calls,
// breaks and loops nested four deep.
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

}  // namespace

BENCHMARK_MAIN();
