// Small pieces shared by the instruction implementations.
#pragma once

#include <cstdint>

#include "machine/machine_state.h"
#include "machine/step_machine.h"

namespace vornik::step {

// Register s, with I read as the slot the next loop instruction fills.
inline uint8_t ReadRegister(const MachineState& state, unsigned s) {
  return s == kRegI ? state.loopCounters[state.loopDepth] : state.registers[s];
}

inline void WriteRegister(MachineState& state, unsigned d, uint8_t value) {
  if (d == kRegI) {
    state.loopCounters[state.loopDepth] = value;
  } else {
    state.registers[d] = value;
  }
}

// Byte address of the word index in bits 0 to 6 of an operand.
inline uint8_t Target(uint8_t operand) { return static_cast<uint8_t>((operand & 0x7F) * 2); }

// Every pc change wraps at 256.
inline int Advance(MachineState& state, unsigned bytes = 2) {
  state.pc = static_cast<uint8_t>(state.pc + bytes);
  return kStepDone;
}

inline int Branch(MachineState& state, bool taken, uint8_t operand) {
  if (!taken) return Advance(state);
  state.pc = Target(operand);
  return kStepDone;
}

// A branch on bits of Z: taken when Z AND mask equals value.
struct ZCondition {
  uint8_t mask;
  uint8_t value;
};

// The pair of conditions an opcode holds, selected by operand bit 7.
inline int BranchOnZ(MachineState& state, const ZCondition (&pair)[2], uint8_t operand) {
  const ZCondition& c = pair[operand >> 7];
  return Branch(state, (state.registers[kRegZ] & c.mask) == c.value, operand);
}

}  // namespace vornik::step
