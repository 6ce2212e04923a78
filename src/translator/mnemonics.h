// The robot language's 61 mnemonics: opcode, fixed operand bits and the kind
// of operands each takes, which decides its checks in pass 2.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vornik {

enum class OperandKind : uint8_t {
  kNone,          // no operand; a further token is code 7
  kIgnored,       // no operand; anything after the mnemonic is ignored
  kLend,          // closes the innermost loop; operand its loop's word index
  kBreak,         // operand 0x80 + the innermost loop's lend word index
  kByte,          // n in 0 to 255
  kLoop,          // as kByte, after the open-loop limit
  kNegatedByte,   // n in 0 to 255, stored as (256 - n) mod 256
  kLabel,         // a label name; operand base + its word index
  kRegisterPair,  // destination, source: 8 * d + s
  kShiftCount,    // n in 0 to 7, added to the base
  kRegister,      // one register number, added to the base
  kMotorPair,     // two powers in -7 to 8 as nibbles
  kScanPair,      // two scan powers: both 0 to 15 or both -7 to 8
};

struct Mnemonic {
  std::string_view name;  // lower case
  OperandKind kind;
  uint8_t opcode;
  uint8_t operandBase;
};

// All mnemonics, in the order they are compared.
std::span<const Mnemonic> AllMnemonics();

// The mnemonic that equals the whole token with ASCII case folded, or nullptr.
const Mnemonic* FindMnemonic(const char* token);

}  // namespace vornik
