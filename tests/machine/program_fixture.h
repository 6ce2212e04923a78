// Test helpers for the machine: programs translated into program memory,
// runs of many steps, and whole-state snapshots.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "machine/machine_state.h"
#include "machine/program_memory.h"
#include "machine/step_machine.h"
#include "support/translate_lines.h"

namespace vornik::test {

// The program memory the window loads after translating these lines.
inline ProgramMemory Assemble(const std::vector<std::string>& lines) {
  const auto translation = TranslateLines(lines);
  EXPECT_EQ(translation->result, -1)
      << "translation fails with code " << translation->state.errorCode;
  ProgramMemory memory;
  memory.bytes = FillProgramMemory(*translation);
  return memory;
}

// These words from byte 0, then the 0xFF fill: for encodings that the
// translator never produces.
inline ProgramMemory FromWords(std::initializer_list<uint16_t> words) {
  ProgramMemory memory;
  memory.bytes.fill(0xFF);
  size_t at = 0;
  for (const uint16_t word : words) {
    memory.bytes[at++] = static_cast<uint8_t>(word >> 8);
    memory.bytes[at++] = static_cast<uint8_t>(word & 0xFF);
  }
  return memory;
}

struct RunResult {
  int stop;   // the stop code, or 0 when maxSteps steps ran without one
  int steps;  // executed steps, the stopping call not counted
};

inline RunResult Run(MachineState& state, const ProgramMemory& memory, int maxSteps = 1'000'000) {
  for (int steps = 0; steps < maxSteps; ++steps) {
    if (const int stop = StepMachine(state, memory); stop != 0) return {stop, steps};
  }
  return {0, maxSteps};
}

// Every field of a MachineState as plain values.
struct Snapshot {
  uint8_t pc = 0, loopDepth = 0, callDepth = 0;
  std::array<uint8_t, 5> loopCounters{};
  std::array<uint8_t, 7> registers{};
  std::array<uint8_t, 4> returnStack{};
  uint8_t rightPower = 0, leftPower = 0, ledOff = 0, switchReleased = 0;
  uint32_t obstacleFlags = 0;
  bool operator==(const Snapshot&) const = default;
};

inline Snapshot TakeSnapshot(const MachineState& s) {
  return {s.pc, s.loopDepth, s.callDepth, s.loopCounters, s.registers, s.returnStack,
          s.rightPower.load(), s.leftPower.load(), s.ledOff.load(), s.switchReleased.load(),
          s.obstacleFlags.load()};
}

inline void Restore(const Snapshot& from, MachineState& s) {
  s.pc = from.pc;
  s.loopDepth = from.loopDepth;
  s.callDepth = from.callDepth;
  s.loopCounters = from.loopCounters;
  s.registers = from.registers;
  s.returnStack = from.returnStack;
  s.rightPower = from.rightPower;
  s.leftPower = from.leftPower;
  s.ledOff = from.ledOff;
  s.switchReleased = from.switchReleased;
  s.obstacleFlags = from.obstacleFlags;
}

// A state with a distinct value in every field, so that a stray write shows.
inline Snapshot BusySnapshot() {
  Snapshot s;
  s.pc = 0;
  s.loopDepth = 2;
  s.callDepth = 2;
  s.loopCounters = {11, 12, 13, 14, 15};
  s.registers = {21, 22, 23, 24, 25, 26, 6};
  s.returnStack = {30, 32, 34, 36};
  s.rightPower = 3;
  s.leftPower = 12;
  s.ledOff = 0;
  s.switchReleased = 0;
  s.obstacleFlags = 3;
  return s;
}

inline void PrintTo(const Snapshot& s, std::ostream* os) {
  auto bytes = [os](const char* name, const auto& values) {
    *os << ' ' << name << '{';
    for (const auto v : values) *os << ' ' << static_cast<int>(v);
    *os << " }";
  };
  *os << "pc " << int{s.pc} << " loopDepth " << int{s.loopDepth} << " callDepth "
      << int{s.callDepth};
  bytes("loopCounters", s.loopCounters);
  bytes("registers", s.registers);
  bytes("returnStack", s.returnStack);
  *os << " right " << int{s.rightPower} << " left " << int{s.leftPower} << " ledOff "
      << int{s.ledOff} << " switchReleased " << int{s.switchReleased} << " obstacles "
      << s.obstacleFlags;
}

// Runs setup (instruction lines only), then "<branch> taken", and tells
// whether the branch went to its label rather than to the next word.
inline bool BranchTaken(MachineState& state, std::vector<std::string> setup,
                        const std::string& branch) {
  const auto words = static_cast<int>(setup.size());
  setup.insert(setup.end(), {branch + " taken", "err", "taken:", "err"});
  const ProgramMemory memory = Assemble(setup);
  const RunResult result = Run(state, memory, words + 2);
  EXPECT_EQ(result.stop, kStopErr);
  EXPECT_TRUE(state.pc == 2 * (words + 1) || state.pc == 2 * (words + 2)) << int{state.pc};
  return state.pc == 2 * (words + 2);
}

}  // namespace vornik::test
