// The robot machine's state: program counter, loop and call stacks, registers,
// and the robot's outputs and inputs.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace vornik {

// Register numbers as the translator encodes them; I is a view of
// loopCounters[loopDepth], not a slot of registers.
enum RegisterNumber : uint8_t {
  kRegA = 0, kRegB = 1, kRegR1 = 2, kRegR2 = 3, kRegR3 = 4, kRegR4 = 5, kRegZ = 6, kRegI = 7,
};

constexpr int kMaxLoopDepth = 4;
constexpr int kMaxCallDepth = 4;

// Bits of Z.
constexpr uint8_t kZMovedZero = 1;  // a move moved 0
constexpr uint8_t kZZero = 2;       // zero result, or equal
constexpr uint8_t kZGreater = 4;    // register greater; obstacle on the right after sens
constexpr uint8_t kZLeft = 8;       // obstacle on the left after sens

// Bits of obstacleFlags.
constexpr uint32_t kObstacleRight = 1;
constexpr uint32_t kObstacleLeft = 2;

// Motor power code: 0 to 7 forward, 8 hard stop, 9 to 15 reverse (-7 to -1).
constexpr uint8_t kHardStop = 8;

struct MachineState {
  uint8_t pc = 0;         // byte address of the next word; always even
  uint8_t loopDepth = 0;  // open loops, 0 to 4
  uint8_t callDepth = 0;  // pending calls, 0 to 4
  std::array<uint8_t, kMaxLoopDepth + 1> loopCounters{};  // slot 4 only through I
  std::array<uint8_t, 7> registers{};                     // A, B, R1 to R4, Z
  std::array<uint8_t, kMaxCallDepth> returnStack{};       // byte addresses

  // Shared with the window while a run goes on: each accessed whole with
  // memory_order_relaxed. The machine writes the outputs, the window the inputs.
  std::atomic<uint8_t> rightPower{0};
  std::atomic<uint8_t> leftPower{0};
  std::atomic<uint8_t> ledOff{1};          // 1 = LED off
  std::atomic<uint8_t> switchReleased{1};  // 1 = switch not pressed
  std::atomic<uint32_t> obstacleFlags{0};  // kObstacleRight | kObstacleLeft
};

// The machine the window runs.
extern MachineState machineState;

}  // namespace vornik
