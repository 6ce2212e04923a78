// Extended attributes matched by descriptor, so that a file that replaces another carries
// what the old one carried besides its bytes, and nothing more.
#include "platform/internal/extended_attributes.h"

#include <sys/types.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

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

// The names in a list as flistxattr gives it: each ends with a NUL.
std::vector<std::string> NamesIn(const std::string& list) {
  std::vector<std::string> names;
  for (size_t start = 0; start < list.size();) {
    const size_t end = std::min(list.find('\0', start), list.size());
    if (end > start) names.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// The names of the file's extended attributes; false when they cannot be listed, except on
// a file system that holds none.
bool ListNames(int fd, std::vector<std::string>& names) {
  std::string list;
  if (!ReadSized(list, [fd](char* buffer, size_t size) { return ::flistxattr(fd, buffer, size); })) {
    names.clear();
    return errno == ENOTSUP;
  }
  names = NamesIn(list);
  return true;
}

}  // namespace

bool MatchExtendedAttributes(int from, int to) {
  std::vector<std::string> wanted;
  std::vector<std::string> present;
  if (!ListNames(from, wanted) || !ListNames(to, present)) return false;
  std::string value;
  for (const std::string& name : wanted) {
    if (!ReadSized(value, [&](char* buffer, size_t size) { return ::fgetxattr(from, name.c_str(), buffer, size); }) ||
        ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) {
      return false;
    }
  }
  // What the new file got of its own (the access list that the folder's default list gave
  // it, above all) would grant what the old file did not.
  for (const std::string& name : present) {
    if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() && ::fremovexattr(to, name.c_str()) != 0 &&
        errno != ENODATA) {
      return false;
    }
  }
  return true;
}

}  // namespace vornik::platform::internal
