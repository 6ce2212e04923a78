/*
 * Gives each pass a bounded, NUL-ended copy of a line and the start of its first token, plus the
 * colon test that marks labels.
 */
#include "translator/line_buffer.h"

#include <algorithm>
#include <cstring>

namespace vornik {

char* LoadLine(const SourceLine& line, LineBuffer& buffer) {
  const size_t length = std::min(line.text.size(), static_cast<size_t>(kMaxLineBytes));
  std::memcpy(buffer.data(), line.text.data(), length);
  buffer[length] = '\0';
  char* position = buffer.data();
  while (*position == ' ' || *position == '\t') ++position;
  const char c = *position;
  // A line of only blanks stops on the closing NUL here and counts as empty.
  if (c == '#' || c == '\n' || c == '\r' || c == '\0') return nullptr;
  return position;
}

bool IsLabelToken(const char* token) {
  const size_t length = std::strlen(token);
  return length > 0 && token[length - 1] == ':';
}

}  // namespace vornik
