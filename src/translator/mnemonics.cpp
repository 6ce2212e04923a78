/*
 * Holds the fixed table of mnemonics and finds a token's entry in it by a linear scan with ASCII
 * case folded. Each entry pairs a name with its opcode, the fixed operand bits and the operand
 * kind that decides pass 2's checks.
 */
#include "translator/mnemonics.h"

#include <array>

#include "translator/tokens.h"

namespace vornik {
namespace {

using K = OperandKind;

// The 61 entries fill the array exactly. Pairs such as jmp and call share an opcode and differ
// only in operandBase, so a label at word 5 gives operand 0x05 for jmp and 0x85 for call; addav
// with register b (1) gives 0x80 + 1 = 0x81.
constexpr std::array<Mnemonic, 61> kMnemonics{{
    {"ltop", K::kNone, 0x1F, 0xFC},
    {"skpuart", K::kNone, 0x1F, 0xFD},
    {"ret", K::kNone, 0x1F, 0xFE},
    {"err", K::kNone, 0x1F, 0xFF},
    {"lend", K::kLend, 0x0D, 0x00},
    {"break", K::kBreak, 0x0D, 0x80},
    {"seta", K::kByte, 0x00, 0x00},
    {"setb", K::kByte, 0x01, 0x00},
    {"adda", K::kByte, 0x02, 0x00},
    {"addb", K::kByte, 0x03, 0x00},
    {"anda", K::kByte, 0x04, 0x00},
    {"andb", K::kByte, 0x05, 0x00},
    {"ora", K::kByte, 0x06, 0x00},
    {"orb", K::kByte, 0x07, 0x00},
    {"cmpa", K::kByte, 0x08, 0x00},
    {"cmpb", K::kByte, 0x09, 0x00},
    {"loop", K::kLoop, 0x0A, 0x00},
    {"wait", K::kByte, 0x0B, 0x00},
    {"suba", K::kNegatedByte, 0x02, 0x00},
    {"subb", K::kNegatedByte, 0x03, 0x00},
    {"jmp", K::kLabel, 0x0C, 0x00},
    {"call", K::kLabel, 0x0C, 0x80},
    {"beq", K::kLabel, 0x0E, 0x00},
    {"bne", K::kLabel, 0x0E, 0x80},
    {"bgt", K::kLabel, 0x0F, 0x00},
    {"blt", K::kLabel, 0x0F, 0x80},
    {"move", K::kRegisterPair, 0x1F, 0x00},
    {"rora", K::kShiftCount, 0x1F, 0x40},
    {"rorb", K::kShiftCount, 0x1F, 0x48},
    {"rola", K::kShiftCount, 0x1F, 0x50},
    {"rolb", K::kShiftCount, 0x1F, 0x58},
    {"rord", K::kShiftCount, 0x1F, 0x60},
    {"rold", K::kShiftCount, 0x1F, 0x68},
    {"addav", K::kRegister, 0x1F, 0x80},
    {"addbv", K::kRegister, 0x1F, 0x88},
    {"subav", K::kRegister, 0x1F, 0x90},
    {"subbv", K::kRegister, 0x1F, 0x98},
    {"andav", K::kRegister, 0x1F, 0xA0},
    {"andbv", K::kRegister, 0x1F, 0xA8},
    {"orav", K::kRegister, 0x1F, 0xB0},
    {"orbv", K::kRegister, 0x1F, 0xB8},
    {"xorav", K::kRegister, 0x1F, 0xC0},
    {"xorbv", K::kRegister, 0x1F, 0xC8},
    {"cmpav", K::kRegister, 0x1F, 0xD0},
    {"cmpbv", K::kRegister, 0x1F, 0xD8},
    {"uarts", K::kRegister, 0x1F, 0xE0},
    {"uartr", K::kRegister, 0x1F, 0xE8},
    {"waitv", K::kRegister, 0x1F, 0xF0},
    {"mtr", K::kMotorPair, 0x10, 0x00},
    {"addmtr", K::kMotorPair, 0x11, 0x00},
    {"sens", K::kScanPair, 0x13, 0x00},
    {"bbtp", K::kLabel, 0x12, 0x00},
    {"bbtn", K::kLabel, 0x12, 0x80},
    {"bsne", K::kLabel, 0x14, 0x00},
    {"bsef", K::kLabel, 0x14, 0x80},
    {"bser", K::kLabel, 0x15, 0x00},
    {"bsel", K::kLabel, 0x15, 0x80},
    {"ledon", K::kIgnored, 0x1E, 0x00},
    {"ledoff", K::kIgnored, 0x1E, 0x01},
    {"mtrld", K::kIgnored, 0x1E, 0x02},
    {"mtrst", K::kIgnored, 0x1E, 0x03},
}};

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const Mnemonic> AllMnemonics() { return kMnemonics; }

// The first entry whose name matches wins. The token must already be NUL-ended, as NextToken
// leaves it, because the comparison runs up to the token's NUL.
const Mnemonic* FindMnemonic(const char* token) {
  for (const Mnemonic& mnemonic : kMnemonics) {
    if (EqualsIgnoringAsciiCase(token, mnemonic.name)) return &mnemonic;
  }
  return nullptr;
}

}  // namespace vornik
