// Cutting a line into tokens in place, and reading numbers and register names.
#pragma once

#include <cstdint>
#include <string_view>

namespace vornik {

struct TranslatorState;

// Ends the token that starts at position (writes a NUL over the blank, tab,
// '#', LF, CR or NUL that ends it) and returns the start of the next token on
// the line, or nullptr when none follows. Leaves errorCode 7 when it returns a
// token and 6 when it returns nullptr.
char* NextToken(char* position, TranslatorState& state);

// Hexadecimal after a leading "0x"/"0X", else decimal; -1 when no number is read.
int32_t ParseUnsigned(const char* token);

// An optional leading '-', then as ParseUnsigned; 65536 when no number is read.
int32_t ParseSigned(const char* token);

// "a" 0, "b" 1, "r1".."r4" 2..5, "z" 6, "i" 7, ASCII case folded; otherwise
// sets errorCode 14 and returns -1.
int ParseRegister(const char* token, TranslatorState& state);

// True when token equals word with only ASCII letters folded; every other byte
// (Shift-JIS bytes included) must match exactly.
bool EqualsIgnoringAsciiCase(const char* token, std::string_view word);

}  // namespace vornik
