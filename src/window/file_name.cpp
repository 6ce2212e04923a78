/*
 * Returns the last component of a path, splitting at either a slash or a backslash.
 */
#include "window/file_name.h"

namespace vornik {

std::string FileNameOfPath(std::string_view path) {
  const size_t separator = path.find_last_of("/\\");
  // A trailing separator yields an empty name, e.g. "a/b/" gives "".
  return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

}  // namespace vornik
