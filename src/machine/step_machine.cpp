// Fetch and decode, and the data and flow instructions.
#include "machine/step_machine.h"

#include "machine/robot_io.h"
#include "machine/step_helpers.h"

namespace vornik {
namespace {

using namespace step;

enum class Alu : uint8_t { kSet, kAdd, kSub, kAnd, kOr, kXor };

// Opcodes 0 to 7 by opcode bits 1 and 2; the register arithmetic group
// (operands 0x80 to 0xCF) by operand bits 4 to 6.
constexpr Alu kConstantOps[4] = {Alu::kSet, Alu::kAdd, Alu::kAnd, Alu::kOr};
constexpr Alu kRegisterOps[5] = {Alu::kAdd, Alu::kSub, Alu::kAnd, Alu::kOr, Alu::kXor};

// Compare branches by opcode bit 0, then operand bit 7: beq, bne; bgt, blt.
// bne is taken for Z AND 6 = 0 or 4, that is while bit 1 is clear.
constexpr uint8_t kCompareBits = kZZero | kZGreater;
constexpr ZCondition kCompareBranches[2][2] = {
    {{kCompareBits, kZZero}, {kZZero, 0}},
    {{kCompareBits, kZGreater}, {kCompareBits, 0}},
};

uint8_t Combine(Alu op, uint8_t r, uint8_t v) {
  switch (op) {
    case Alu::kSet: return v;
    case Alu::kAdd: return static_cast<uint8_t>(r + v);
    case Alu::kSub: return static_cast<uint8_t>(r - v);
    case Alu::kAnd: return r & v;
    case Alu::kOr: return r | v;
    case Alu::kXor: return r ^ v;
  }
  return r;
}

// R op= v, then Z = 2 if R is now 0, else 0. R is A or B.
int Compute(MachineState& state, unsigned r, Alu op, uint8_t v) {
  const uint8_t result = Combine(op, state.registers[r], v);
  state.registers[r] = result;
  state.registers[kRegZ] = result == 0 ? kZZero : 0;
  return Advance(state);
}

// Unsigned compare of R (A or B) with v; only Z changes.
int Compare(MachineState& state, unsigned r, uint8_t v) {
  const uint8_t value = state.registers[r];
  state.registers[kRegZ] = value == v ? kZZero : value > v ? kZGreater : 0;
  return Advance(state);
}

// Z is written after the destination, so a move into Z leaves 1 or 0 there.
int Move(MachineState& state, unsigned d, uint8_t v) {
  WriteRegister(state, d, v);
  state.registers[kRegZ] = v == 0 ? kZMovedZero : 0;
  return Advance(state);
}

// Operands 0x40 to 0x7F; bits 3 to 5 pick rora, rorb, rola, rolb, rord, rold,
// rord, rold; bits 0 to 2 are the count. Z is left alone.
int Shift(MachineState& state, uint8_t operand) {
  const unsigned n = operand & 7;
  const unsigned kind = (operand >> 3) & 7;
  if (kind < 4) {
    uint8_t& r = state.registers[kind & 1];
    r = kind < 2 ? static_cast<uint8_t>(static_cast<int8_t>(r) >> n)  // bit 7 copied
                 : static_cast<uint8_t>(r << n);
    return Advance(state);
  }
  // A is the high byte and B the low byte of one 16-bit value.
  uint8_t& a = state.registers[kRegA];
  uint8_t& b = state.registers[kRegB];
  const auto value = static_cast<uint16_t>((a << 8) | b);
  const auto shifted = (kind & 1) ? static_cast<uint16_t>(value << n)
                                  : static_cast<uint16_t>(static_cast<int16_t>(value) >> n);
  a = static_cast<uint8_t>(shifted >> 8);
  b = static_cast<uint8_t>(shifted);
  return Advance(state);
}

int OpenLoop(MachineState& state, uint8_t count) {
  if (state.loopDepth >= kMaxLoopDepth) return kStopTooManyLoops;
  state.loopCounters[state.loopDepth++] = count;
  return Advance(state);
}

// lend (bit 7 clear) repeats from the word after its loop; break (bit 7 set)
// leaves to the word after its lend. Both name that word's predecessor.
int EndOrLeaveLoop(MachineState& state, uint8_t operand) {
  if (state.loopDepth == 0) return kStopNoOpenLoop;
  const auto after = static_cast<uint8_t>(Target(operand) + 2);
  if (operand & 0x80) {  // break: the left loop's counter slot keeps its value
    --state.loopDepth;
    state.pc = after;
    return kStepDone;
  }
  if (--state.loopCounters[state.loopDepth - 1] != 0) {
    state.pc = after;
    return kStepDone;
  }
  --state.loopDepth;
  return Advance(state);
}

// ltop abandons every open loop; slots 1 to 4 keep their values.
int CloseAllLoops(MachineState& state) {
  state.loopCounters[0] = 0;
  state.loopDepth = 0;
  return Advance(state);
}

int JumpOrCall(MachineState& state, uint8_t operand) {
  if (operand & 0x80) {
    if (state.callDepth >= kMaxCallDepth) return kStopTooManyCalls;
    state.returnStack[state.callDepth++] = static_cast<uint8_t>(state.pc + 2);
  }
  state.pc = Target(operand);
  return kStepDone;
}

int Return(MachineState& state) {
  if (state.callDepth == 0) return kStopNoPendingCall;
  state.pc = state.returnStack[--state.callDepth];
  return kStepDone;
}

// Opcode 31: the operand names the instruction; bits 0 to 2 are the source
// register (or count), bit 3 picks A or B where a row has a pair.
int RegisterGroup(MachineState& state, uint8_t operand) {
  const unsigned s = operand & 7;
  const unsigned r = (operand >> 3) & 1;
  if (operand < 0x40) return Move(state, (operand >> 3) & 7, ReadRegister(state, s));
  if (operand < 0x80) return Shift(state, operand);
  if (operand < 0xD0) {
    return Compute(state, r, kRegisterOps[(operand >> 4) - 8], ReadRegister(state, s));
  }
  if (operand < 0xE0) return Compare(state, r, ReadRegister(state, s));
  if (operand < 0xF0) return SerialTransfer(state);  // uarts, uartr
  if (operand < 0xF8) return Wait(state, ReadRegister(state, s));  // waitv
  switch (operand) {
    case 0xFC: return CloseAllLoops(state);
    case 0xFD: return SkipOnSerial(state);
    case 0xFE: return Return(state);
    case 0xFF: return kStopErr;
    default: return Advance(state);  // 0xF8 to 0xFB
  }
}

}  // namespace

int StepMachine(MachineState& state, const ProgramMemory& memory) {
  const uint8_t opcode = memory.bytes[state.pc];
  const uint8_t operand = memory.bytes[static_cast<uint8_t>(state.pc + 1)];
  if (opcode < 8) return Compute(state, opcode & 1, kConstantOps[opcode >> 1], operand);
  switch (opcode) {
    case 8:
    case 9: return Compare(state, opcode & 1, operand);
    case 10: return OpenLoop(state, operand);
    case 11: return Wait(state, operand);
    case 12: return JumpOrCall(state, operand);
    case 13: return EndOrLeaveLoop(state, operand);
    case 14:
    case 15: return BranchOnZ(state, kCompareBranches[opcode & 1], operand);
    case 16: return SetMotors(state, operand);
    case 17: return AddToMotors(state, operand);
    case 18: return BranchOnSwitch(state, operand);
    case 19: return SenseObstacles(state);
    case 20:
    case 21: return BranchOnObstacles(state, opcode, operand);
    case 30: return LedAndMotorRegisters(state, operand);
    case 31: return RegisterGroup(state, operand);
    default: return opcode >= 32 ? kStopBadOpcode : Advance(state);  // 22 to 29 only advance
  }
}

int StepMachine() { return StepMachine(machineState, programMemory); }

}  // namespace vornik
