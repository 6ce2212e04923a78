// The instructions that drive the motors and the LED, read the switch and the
// obstacle sensors, wait, or stand for the serial port. Each returns 0.
#pragma once

#include <cstdint>

#include "machine/machine_state.h"

namespace vornik::step {

int SetMotors(MachineState& state, uint8_t operand);       // mtr
int AddToMotors(MachineState& state, uint8_t operand);     // addmtr
int LedAndMotorRegisters(MachineState& state, uint8_t operand);  // opcode 30
int BranchOnSwitch(MachineState& state, uint8_t operand);  // bbtp, bbtn
int SenseObstacles(MachineState& state);                   // sens
int BranchOnObstacles(MachineState& state, uint8_t opcode, uint8_t operand);  // 20, 21
int Wait(MachineState& state, uint8_t count);              // wait, waitv
int SerialTransfer(MachineState& state);                   // uarts, uartr
int SkipOnSerial(MachineState& state);                     // skpuart

}  // namespace vornik::step
