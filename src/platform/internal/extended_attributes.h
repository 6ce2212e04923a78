// Platform-internal: extended attributes carried from one open file to another.
#pragma once

namespace vornik::platform::internal {

// Gives the file `to` every extended attribute that `from` has, value for value: its access
// control list (system.posix_acl_access), its security label and the user's own attributes.
// True when every one was copied (or the file system holds none); false when one cannot be
// read or set.
bool CopyExtendedAttributes(int from, int to);

}  // namespace vornik::platform::internal
