// Extended attributes copied by descriptor, so that a file that replaces another carries
// what the old one carried besides its bytes.
#include "platform/internal/extended_attributes.h"

#include <sys/types.h>
#include <sys/xattr.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace vornik::platform::internal {
namespace {

// Tries of a read whose size changed between asking and reading, before it counts as failed.
constexpr int kSizeTries = 8;

// Reads a list or a value whose size is asked first: `read` is called with a buffer and its
// size, as flistxattr and fgetxattr take them. False when it fails.
template <typename Read>
bool ReadSized(std::string& out, Read read) {
  for (int attempt = 0; attempt < kSizeTries; ++attempt) {
    const ssize_t size = read(nullptr, 0);
    if (size < 0) return false;
    out.clear();
    if (size == 0) return true;
    out.resize(static_cast<size_t>(size));
    const ssize_t got = read(out.data(), out.size());
    if (got >= 0) {
      out.resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // ERANGE: it grew meanwhile
  }
  return false;
}

}  // namespace

bool CopyExtendedAttributes(int from, int to) {
  std::string names;
  if (!ReadSized(names, [from](char* buffer, size_t size) { return ::flistxattr(from, buffer, size); })) {
    // A file system without extended attributes has none to copy.
    return errno == ENOTSUP;
  }
  std::string value;
  for (size_t start = 0; start < names.size();) {
    const size_t end = names.find('\0', start);
    const std::string name = names.substr(start, end - start);
    start = end == std::string::npos ? names.size() : end + 1;
    if (name.empty()) continue;
    if (!ReadSized(value, [&](char* buffer, size_t size) { return ::fgetxattr(from, name.c_str(), buffer, size); }) ||
        ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace vornik::platform::internal
