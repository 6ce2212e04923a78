// Motors, LED, switch, obstacle sensors, waits and the unconnected serial port.
#include "machine/robot_io.h"

#include "machine/machine_wait.h"
#include "machine/step_helpers.h"

namespace vornik::step {
namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// A 4-bit code taken as a 5-bit two's complement value (8 to 15 negative).
unsigned Extend5(uint8_t nibble) { return nibble >= 8 ? nibble + 16u : nibble; }

// The power code that addmtr makes of power code p and delta nibble d; a
// hard stop stays.
uint8_t AddPower(uint8_t p, uint8_t d) {
  if (p == kHardStop) return p;
  // The sum of two 5-bit values, 0 to 62. Sums within -7 to 7 keep their low
  // nibble; power 0 plus delta -8 gives 24 and thus the hard stop code 8.
  const unsigned sum = Extend5(p) + Extend5(d & 15);
  if (sum >= 8 && sum <= 14) return 7;   // +8 to +14 saturate at 7
  if (sum >= 49 && sum <= 56) return 9;  // -15 to -8 saturate at -7
  return static_cast<uint8_t>(sum & 15);
}

// Obstacle branches by opcode bit 0, then operand bit 7: bsne, bsef; bser, bsel.
constexpr ZCondition kObstacleBranches[2][2] = {
    {{kZGreater | kZLeft, 0}, {kZGreater | kZLeft, kZGreater | kZLeft}},
    {{kZGreater | kZLeft, kZGreater}, {kZGreater | kZLeft, kZLeft}},
};

}  // namespace

int SetMotors(MachineState& state, uint8_t operand) {
  state.leftPower.store(operand & 15, kRelaxed);
  state.rightPower.store(operand >> 4, kRelaxed);
  return Advance(state);
}

int AddToMotors(MachineState& state, uint8_t operand) {
  state.leftPower.store(AddPower(state.leftPower.load(kRelaxed), operand & 15), kRelaxed);
  state.rightPower.store(AddPower(state.rightPower.load(kRelaxed), operand >> 4), kRelaxed);
  return Advance(state);
}

int LedAndMotorRegisters(MachineState& state, uint8_t operand) {
  switch (operand) {
    case 0:  // ledon
      state.ledOff.store(0, kRelaxed);
      break;
    case 1:  // ledoff
      state.ledOff.store(1, kRelaxed);
      break;
    case 2:  // mtrld
      state.registers[kRegR1] = state.leftPower.load(kRelaxed);
      state.registers[kRegR2] = state.rightPower.load(kRelaxed);
      break;
    case 3:  // mtrst
      state.leftPower.store(state.registers[kRegR1] & 15, kRelaxed);
      state.rightPower.store(state.registers[kRegR2] & 15, kRelaxed);
      break;
    default:  // 4 to 255 only advance
      break;
  }
  return Advance(state);
}

int BranchOnSwitch(MachineState& state, uint8_t operand) {
  // bbtp (bit 7 clear) while pressed (released 0), bbtn (bit 7 set) while released (1).
  return Branch(state, state.switchReleased.load(kRelaxed) == (operand >> 7), operand);
}

int SenseObstacles(MachineState& state) {
  const uint32_t flags = state.obstacleFlags.load(kRelaxed);
  uint8_t& z = state.registers[kRegZ];
  z = static_cast<uint8_t>((z & ~(kZGreater | kZLeft)) |
                           ((flags & kObstacleRight) ? kZGreater : 0) |
                           ((flags & kObstacleLeft) ? kZLeft : 0));
  return Advance(state);
}

int BranchOnObstacles(MachineState& state, uint8_t opcode, uint8_t operand) {
  return BranchOnZ(state, kObstacleBranches[opcode & 1], operand);
}

int Wait(MachineState& state, uint8_t count) {
  // pc still addresses the wait instruction while the hook runs.
  CallMachineWaitHook(count);
  return Advance(state);
}

int SerialTransfer(MachineState& state) { return Advance(state); }

int SkipOnSerial(MachineState& state) { return Advance(state, 4); }

}  // namespace vornik::step
