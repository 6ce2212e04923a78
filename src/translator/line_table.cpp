#include "translator/line_table.h"

namespace vornik {

void AllocateLineTable(int32_t n, LineTable& table) {
  FreeLineRecords(table);
  if (n < 0) n = 0;
  table.lines.resize(static_cast<size_t>(n));
  table.lineCount = n;
}

void FreeLineRecords(LineTable& table) {
  std::vector<SourceLine>().swap(table.lines);
  // Keep the count in step with the records, so that nothing indexes past them.
  table.lineCount = 0;
}

}  // namespace vornik
