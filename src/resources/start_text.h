// The text the information panel shows when the dialog opens.
#pragma once

#include <string_view>

namespace vornik {

extern const std::string_view StartText;

}  // namespace vornik
