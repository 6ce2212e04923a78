// Platform-internal: the writes of a save, each of which either takes all its bytes or
// fails without ending the program, stalling it for good or harming more than it must.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vornik::platform::internal {

// Bytes that the writes may still take before they fail as on a full disk (ENOSPC); no
// limit when empty. The test seam of a full disk.
using WriteRoom = std::optional<size_t>;

// How long a FIFO or a device may take no byte before its write fails (ETIMEDOUT).
inline constexpr std::chrono::milliseconds kStallLimit{5000};
// Test seam: the stall limit of every later write; std::nullopt restores kStallLimit.
void SetStallLimit(std::optional<std::chrono::milliseconds> limit);

// Writes all the bytes at the descriptor's position, or at `offset` where one is given.
// On a non-blocking descriptor (a FIFO, a device) it waits as long as the bytes keep
// going out, and fails once none has gone for the stall limit. A reader that went fails it
// with EPIPE: SIGPIPE never reaches the program. False, with errno set, when it failed.
bool WriteAll(int fd, std::string_view bytes, WriteRoom& room, std::optional<off_t> offset = std::nullopt);

// Writes the text over the regular file's old one in place, so that no byte of the old text
// changes until the room for the whole new text is certain: the room is reserved where the
// file system can reserve, and the part behind the old end is written first, the file cut
// back to its old length where that fails. A file system that writes every block anew (a
// copy-on-write one) needs room for all of the text, so there the free space must cover it.
// Then the old range is overwritten, the file cut to the new length and flushed to the disk.
bool WriteInPlace(int fd, std::string_view text, WriteRoom& room);

// Pushes the file's bytes to the disk; a file system that cannot sync is no failure.
bool SyncToDisk(int fd);

}  // namespace vornik::platform::internal
