// Platform-internal: extended attributes carried from one open file to another.
#pragma once

namespace vornik::platform::internal {

// Gives the file `to` exactly the extended attributes that `from` has, value for value: its
// access control list (system.posix_acl_access), its security label and the user's own
// attributes are set, and any that `to` has and `from` lacks (an access list inherited from
// the folder's default list) are removed. True when they match (or the file system holds
// none); false when one cannot be read, set or removed.
bool MatchExtendedAttributes(int from, int to);

}  // namespace vornik::platform::internal
