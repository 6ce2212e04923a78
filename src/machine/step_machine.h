// One step of the robot machine: execute the word at pc, or stop.
#pragma once

#include "machine/machine_state.h"
#include "machine/program_memory.h"

namespace vornik {

// What StepMachine returns. On a stop nothing has changed and pc still
// addresses the stopping word.
enum MachineStop : int {
  kStepDone = 0,
  kStopErr = 1,            // err executed
  kStopBadOpcode = 2,      // opcode byte of 32 or more (the 0xFF fill)
  kStopTooManyLoops = 3,   // loop while 4 loops are open
  kStopTooManyCalls = 4,   // call while 4 calls are pending
  kStopNoOpenLoop = 5,     // lend or break with no loop open
  kStopNoPendingCall = 6,  // ret with no call pending
};

// Steps machineState on programMemory.
int StepMachine();

// Steps the given state on the given memory. Allocates nothing, takes no lock
// and calls nothing but the wait hook.
int StepMachine(MachineState& state, const ProgramMemory& memory);

}  // namespace vornik
