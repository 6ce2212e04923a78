/*
 * Cuts the line buffer into tokens by writing NULs into it, and turns operand tokens into numbers
 * or register numbers. ScanOperand picks hex or decimal from a leading 0x and hands the rest to
 * ScanNumber; ParseUnsigned and ParseSigned turn its failure into -1 and 65536.
 */
#include "translator/tokens.h"

#include "translator/translator.h"

namespace vornik {
namespace {

bool EndsToken(char c) {
  return c == ' ' || c == '\t' || c == '#' || c == '\n' || c == '\r' || c == '\0';
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// White space as the C runtime's number scan skips it in the "C" locale.
bool IsScanSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The formatted scan of one number ("%d" or "%x"): leading white space, an
// optional sign, for hex an optional second "0x" prefix, then at least one
// digit. The value wraps modulo 2^32. Returns false when no digit is read.
bool ScanNumber(const char* s, bool hex, int32_t& value) {
  while (IsScanSpace(*s)) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') {
    negative = *s == '-';
    ++s;
  }
  // So "0x0x1F" arrives here as "0x1F" after ScanOperand's own strip, and still reads 31.
  if (hex && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s += 2;
  const uint32_t base = hex ? 16u : 10u;
  uint32_t result = 0;
  bool any = false;
  // Reading stops at the first non-digit, so "12ab" reads 12 and the rest is ignored; unsigned
  // arithmetic keeps the wrap modulo 2^32 defined.
  for (int d; (d = DigitValue(*s, hex)) >= 0; ++s) {
    result = result * base + static_cast<uint32_t>(d);
    any = true;
  }
  if (!any) return false;
  if (negative) result = 0u - result;
  value = static_cast<int32_t>(result);
  return true;
}

bool ScanOperand(const char* token, int32_t& value) {
  if (token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    return ScanNumber(token + 2, true, value);
  }
  return ScanNumber(token, false, value);
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

char* NextToken(char* position, TranslatorState& state) {
  while (!EndsToken(*position)) ++position;
  char c = *position;
  *position = '\0';
  if (IsBlank(c)) {
    ++position;
    while (IsBlank(*position)) ++position;
    c = *position;
  }
  // A token cut at '#' or at the line's end has nothing after it; after blanks the next byte
  // decides: "ret  # x" gives nullptr, while "seta 5" returns the "5".
  if (c == '\0' || c == '#' || c == '\n' || c == '\r') {
    state.errorCode = 6;
    return nullptr;
  }
  state.errorCode = 7;
  return position;
}

int32_t ParseUnsigned(const char* token) {
  int32_t value = 0;
  return ScanOperand(token, value) ? value : -1;
}

int32_t ParseSigned(const char* token) {
  // Multiplying by 0xFFFFFFFF negates modulo 2^32: "-0x10" reads 16 and returns -16.
  uint32_t sign = 1;
  if (*token == '-') {
    sign = 0xFFFFFFFFu;
    ++token;
  }
  int32_t value = 0;
  if (!ScanOperand(token, value)) return 0x10000;
  return static_cast<int32_t>(static_cast<uint32_t>(value) * sign);
}

int ParseRegister(const char* token, TranslatorState& state) {
  static constexpr std::string_view kNames[] = {"a", "b", "r1", "r2", "r3", "r4", "z", "i"};
  for (int number = 0; number < 8; ++number) {
    if (EqualsIgnoringAsciiCase(token, kNames[number])) return number;
  }
  state.errorCode = 14;
  return -1;
}

bool EqualsIgnoringAsciiCase(const char* token, std::string_view word) {
  for (char w : word) {
    // Running out of token before word ends fails, and so does token left over afterwards: "set"
    // and "setab" both miss "seta", while "SetA" matches.
    if (*token == '\0' || FoldAscii(*token) != FoldAscii(w)) return false;
    ++token;
  }
  return *token == '\0';
}

}  // namespace vornik
