// The installed wait hook, swapped atomically so that the window may install
// it while a worker steps.
#include "machine/machine_wait.h"

#include <atomic>

namespace vornik {
namespace {

void ReturnAtOnce(uint8_t) {}

std::atomic<MachineWaitHook> waitHook{&ReturnAtOnce};

}  // namespace

void SetMachineWaitHook(MachineWaitHook hook) {
  waitHook.store(hook ? hook : &ReturnAtOnce, std::memory_order_release);
}

void CallMachineWaitHook(uint8_t count) { waitHook.load(std::memory_order_acquire)(count); }

}  // namespace vornik
