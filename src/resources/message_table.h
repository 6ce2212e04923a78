// Texts shown for the translator's error codes (slots 1 to 17) and for the
// machine's stop codes (slot 18 + stop code), UTF-8.
#pragma once

#include <array>
#include <string_view>

namespace vornik {

extern const std::array<std::string_view, 25> MessageTable;

}  // namespace vornik
