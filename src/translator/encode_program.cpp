// Pass 2: every instruction line becomes one code word.
#include <algorithm>

#include "translator/line_buffer.h"
#include "translator/mnemonics.h"
#include "translator/tokens.h"
#include "translator/translator.h"

namespace vornik {
namespace {

// State carried from one instruction line to the next: the loop stack's depth and the index the
// next code word will get.
struct Pass2 {
  TranslatorState& state;
  int32_t openLoops = 0;
  int32_t wordCount = 0;  // word index of the next word

  // Lets a check set the error code and fail in a single `return pass.Fail(code)`.
  bool Fail(int32_t code) {
    state.errorCode = code;
    return false;
  }
};

// Range tests on the value taken as unsigned 32 bits.
bool InByteRange(int32_t n) { return static_cast<uint32_t>(n) <= 255u; }
// A negative value becomes a huge unsigned number, so it fails every one of these tests as an
// out-of-range value does.
bool InShiftRange(int32_t n) { return static_cast<uint32_t>(n) <= 7u; }
// Accepts -7 to 8: -7 becomes 0 and 8 becomes 15, while -8 wraps to 0xFFFFFFFF and fails.
bool InMotorRange(int32_t p) { return static_cast<uint32_t>(p) + 7u <= 15u; }
bool InScanRange(int32_t p) { return static_cast<uint32_t>(p) <= 15u; }

// Keeps only the low four bits of each value, so a negative power is stored as two's complement:
// Nibbles(-1, 3) gives 0xF3.
uint8_t Nibbles(int32_t high, int32_t low) {
  return static_cast<uint8_t>(((static_cast<uint32_t>(high) & 0xFu) << 4) |
                              (static_cast<uint32_t>(low) & 0xFu));
}

// A word index in bits 0 to 6 of an operand; bit 7 is the variant.
uint8_t WordIndexBits(int32_t w) { return static_cast<uint8_t>(w & 0x7F); }

// Runs the checks of the mnemonic's row in their order. operand is what
// NextToken returned after the mnemonic: the first operand or nullptr. On a
// missing or superfluous token the code that NextToken left is the one
// reported. Returns false with errorCode set on the first failed check.
bool EncodeOperands(const Mnemonic& m, char* operand, Pass2& pass, uint8_t& byte) {
  TranslatorState& state = pass.state;
  switch (m.kind) {
    case OperandKind::kNone:
      if (operand) return false;
      byte = m.operandBase;
      return true;
    case OperandKind::kIgnored:
      byte = m.operandBase;
      return true;
    // Pops the innermost open loop; the operand is the word index of the LOOP word that opened it.
    case OperandKind::kLend:
      if (pass.openLoops == 0) return pass.Fail(kErrorLoopStructure);
      if (operand) return false;
      byte = WordIndexBits(state.loopStack[--pass.openLoops]);
      return true;
    // Unlike LEND this leaves the loop open and points at the LEND that closes it.
    case OperandKind::kBreak: {
      if (pass.openLoops == 0) return pass.Fail(kErrorLoopStructure);
      if (operand) return false;
      const int32_t lend = FindLendOfLoop(state, state.loopStack[pass.openLoops - 1]);
      if (lend < 0) return pass.Fail(kErrorLoopStructure);
      byte = m.operandBase | WordIndexBits(lend);
      return true;
    }
    // Pushes this word's own index so that the matching LEND can point back to it, then parses the
    // count as a byte.
    case OperandKind::kLoop:
      if (pass.openLoops == kMaxOpenLoops) return pass.Fail(kErrorLoopsTooDeep);
      state.loopStack[pass.openLoops++] = static_cast<int16_t>(pass.wordCount);
      [[fallthrough]];
    case OperandKind::kByte:
    case OperandKind::kNegatedByte:
    case OperandKind::kShiftCount: {
      if (!operand || NextToken(operand, state)) return false;
      const int32_t n = ParseUnsigned(operand);
      if (m.kind == OperandKind::kShiftCount) {
        if (!InShiftRange(n)) return pass.Fail(kErrorNotShiftCount);
        byte = static_cast<uint8_t>(m.operandBase + n);
        return true;
      }
      if (!InByteRange(n)) return pass.Fail(kErrorNotByte);
      // Stores the two's complement of the count: 1 gives 255, and 0 gives 256, which wraps to 0.
      byte = static_cast<uint8_t>(m.kind == OperandKind::kNegatedByte ? 256 - n : n);
      return true;
    }
    case OperandKind::kLabel: {
      if (!operand || NextToken(operand, state)) return false;
      const int32_t w = FindLabel(state, operand);
      if (w < 0) return false;
      byte = m.operandBase | WordIndexBits(w);
      return true;
    }
    case OperandKind::kRegister: {
      if (!operand || NextToken(operand, state)) return false;
      const int r = ParseRegister(operand, state);
      if (r < 0) return false;
      byte = static_cast<uint8_t>(m.operandBase + r);
      return true;
    }
    // The second token is split off before the first register is parsed; nothing may follow the
    // second one.
    case OperandKind::kRegisterPair: {
      if (!operand) return false;
      char* second = NextToken(operand, state);
      if (!second) return false;
      const int d = ParseRegister(operand, state);
      if (d < 0) return false;
      if (NextToken(second, state)) return false;
      const int s = ParseRegister(second, state);
      if (s < 0) return false;
      // Destination in the high bits, source in the low three: d = 2 and s = 5 give 21.
      byte = static_cast<uint8_t>(8 * d + s);
      return true;
    }
    case OperandKind::kMotorPair:
    case OperandKind::kScanPair: {
      if (!operand) return false;
      char* second = NextToken(operand, state);
      if (!second || NextToken(second, state)) return false;
      const int32_t p = ParseSigned(operand);
      const int32_t q = ParseSigned(second);
      if (m.kind == OperandKind::kMotorPair) {
        if (!InMotorRange(p) || !InMotorRange(q)) return pass.Fail(kErrorNotMotorPower);
      } else if (!(InScanRange(p) && InScanRange(q)) && !(InMotorRange(p) && InMotorRange(q))) {
        return pass.Fail(kErrorNotScanPower);
      }
      byte = Nibbles(p, q);
      return true;
    }
  }
  // Reached only for an operand kind that no case handles.
  return pass.Fail(kErrorUnknownMnemonic);
}

}  // namespace

int32_t EncodeProgram(TranslatorState& state) {
  LineTable* table = state.lineTable;
  if (table == nullptr) return -1;
  // Bounded by the vector's size so that a larger lineCount cannot index past the lines.
  const int32_t lineCount = std::min(table->lineCount, static_cast<int32_t>(table->lines.size()));
  Pass2 pass{state};
  LineBuffer buffer;
  for (int32_t line = 0; line < lineCount; ++line) {
    char* token = LoadLine(table->lines[line], buffer);
    if (token == nullptr) continue;
    // The operand is split off before the label test, so a label line is also cut at its first
    // token.
    char* operand = NextToken(token, state);
    if (IsLabelToken(token)) continue;  // pass 1 reports what follows a label
    const Mnemonic* mnemonic = FindMnemonic(token);
    if (mnemonic == nullptr) {
      state.errorCode = kErrorUnknownMnemonic;
      return line;
    }
    uint8_t byte = 0;
    if (!EncodeOperands(*mnemonic, operand, pass, byte)) return line;
    // Opcode in the high byte, operand in the low byte: opcode 0x12 with byte 0x34 gives 0x1234.
    const CodeWord word = static_cast<CodeWord>((mnemonic->opcode << 8) | byte);
    table->lines[line].code = static_cast<int16_t>(word);
    if (pass.wordCount >= kMaxCodeWords) {  // this would be the 128th word
      state.errorCode = kErrorProgramTooLong;
      return line;
    }
    // Maps the word index back to its source line.
    table->codeToLine[pass.wordCount++] = line;
  }
  // Published only when every line encoded; on failure the return value is the index of the line
  // that failed.
  state.wordCount = pass.wordCount;
  return -1;
}

}  // namespace vornik
