// The name of a file without its folders.
#pragma once

#include <string>
#include <string_view>

namespace vornik {

// The part of the path after its last "/" or "\" (the whole path when it holds neither).
// Paths are UTF-8, whose multi-byte sequences never contain either byte.
std::string FileNameOfPath(std::string_view path);

}  // namespace vornik
