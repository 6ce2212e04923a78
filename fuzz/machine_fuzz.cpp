// Runs arbitrary program memory with arbitrary inputs for up to 10,000 steps
// and checks that the machine stays within its ranges; any violation aborts.
//
// Input: 256 bytes of program memory (missing bytes are the 0xFF fill), then
// the switch byte, 4 bytes of obstacle flags, 7 register bytes, and further
// bytes that replace the switch and obstacle inputs every 64 steps.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "machine/machine_state.h"
#include "machine/machine_wait.h"
#include "machine/program_memory.h"
#include "machine/step_machine.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void ReturnAtOnce(uint8_t) {}

// The fields a stop must leave as they were.
struct Fields {
  uint8_t pc, loopDepth, callDepth;
  std::array<uint8_t, 5> loopCounters;
  std::array<uint8_t, 7> registers;
  std::array<uint8_t, 4> returnStack;
  uint8_t rightPower, leftPower, ledOff;
  bool operator==(const Fields&) const = default;
};

Fields Capture(const vornik::MachineState& s) {
  return {s.pc, s.loopDepth, s.callDepth, s.loopCounters, s.registers, s.returnStack,
          s.rightPower.load(), s.leftPower.load(), s.ledOff.load()};
}

// Takes the next n bytes of the input, or nothing once it is used up.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool Take(void* out, size_t n) {
    if (size - at < n) return false;
    std::memcpy(out, data + at, n);
    at += n;
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vornik;
  SetMachineWaitHook(&ReturnAtOnce);
  Reader input{data, size};

  ProgramMemory memory;
  memory.bytes.fill(0xFF);
  const size_t programBytes = size < memory.bytes.size() ? size : memory.bytes.size();
  input.Take(memory.bytes.data(), programBytes);

  MachineState state;
  uint8_t switchByte = 1;
  uint32_t obstacles = 0;
  if (input.Take(&switchByte, 1)) state.switchReleased = switchByte;
  if (input.Take(&obstacles, 4)) state.obstacleFlags = obstacles;
  input.Take(state.registers.data(), state.registers.size());

  for (int step = 0; step < 10'000; ++step) {
    uint8_t inputs = 0;
    if (step % 64 == 63 && input.Take(&inputs, 1)) {
      state.switchReleased = inputs & 1;
      state.obstacleFlags = (inputs >> 1) & 3;
    }
    const Fields before = Capture(state);
    const int stop = StepMachine(state, memory);
    if (stop != 0) {
      Check(stop >= 1 && stop <= 6);
      Check(Capture(state) == before);
      break;
    }
    Check(state.pc % 2 == 0);
    Check(state.loopDepth <= 4 && state.callDepth <= 4);
    Check(state.rightPower <= 15 && state.leftPower <= 15 && state.ledOff <= 1);
  }
  return 0;
}
