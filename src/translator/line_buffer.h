// The work buffer into which each pass copies the current line.
#pragma once

#include <array>

#include "translator/line_table.h"

namespace vornik {

using LineBuffer = std::array<char, kMaxLineBytes + 1>;

// Copies at most kMaxLineBytes bytes of the line's text into buffer (an
// embedded NUL ends the line there), skips the leading blanks and tabs and
// returns the start of the first token, or nullptr for an empty or comment line.
char* LoadLine(const SourceLine& line, LineBuffer& buffer);

// True when the token (already ended) is a label: its last byte is a colon.
bool IsLabelToken(const char* token);

}  // namespace vornik
