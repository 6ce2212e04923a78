// The instruction list's rows: the name that the list shows and the editor receives,
// and the help text that the information panel shows (UTF-8).
#pragma once

#include <array>
#include <string_view>

namespace vornik {

struct InstructionHelp {
  std::string_view name;
  // A usage line, an empty line, then the description; lines end with a single "\n".
  std::string_view help;
};

// Row 0 stands for a label line; every other row is a mnemonic. List index = row index.
extern const std::array<InstructionHelp, 60> InstructionHelpTable;

}  // namespace vornik
