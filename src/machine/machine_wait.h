// The wait hook: wait and waitv hand their count to it on the stepping thread.
#pragma once

#include <cstdint>

namespace vornik {

using MachineWaitHook = void (*)(uint8_t count);

// Installs the hook the wait instructions call; nullptr restores the default,
// which returns at once. Safe to call while another thread steps.
void SetMachineWaitHook(MachineWaitHook hook);

// Calls the installed hook with count (used by the wait instructions).
void CallMachineWaitHook(uint8_t count);

}  // namespace vornik
