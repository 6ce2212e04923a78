// The 256-byte program memory the machine executes: word k has its opcode at
// byte 2k and its operand at byte 2k + 1.
#pragma once

#include <array>
#include <cstdint>

namespace vornik {

constexpr int kProgramMemoryBytes = 256;

struct ProgramMemory {
  std::array<uint8_t, kProgramMemoryBytes> bytes{};
};

// Filled by the window after each successful translation; all zero at start.
extern ProgramMemory programMemory;

}  // namespace vornik
