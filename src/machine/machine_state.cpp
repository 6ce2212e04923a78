// The process-wide machine: its state and its program memory.
#include "machine/machine_state.h"

#include "machine/program_memory.h"

namespace vornik {

MachineState machineState;
ProgramMemory programMemory;

}  // namespace vornik
