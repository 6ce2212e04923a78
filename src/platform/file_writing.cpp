// The writes of a save: all bytes or a failure, never SIGPIPE, never a wait without end, and
// in place only once the room for the new text is certain.
#include "platform/internal/file_writing.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>

namespace vornik::platform::internal {
namespace {

std::chrono::milliseconds stallLimit = kStallLimit;

// Blocks SIGPIPE for the calling thread while it lives: a write to a FIFO whose reader went
// then fails with EPIPE instead of ending the program. A SIGPIPE that the writes raised is
// taken back before the old mask returns; one that was pending before is left alone.
class SigpipeBlocked {
 public:
  SigpipeBlocked() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    sigset_t pending;
    wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
  }
  ~SigpipeBlocked() {
    const int error = errno;
    sigset_t pending;
    if (!wasPending_ && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
      const timespec now{};
      while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    errno = error;
  }
  SigpipeBlocked(const SigpipeBlocked&) = delete;
  SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

 private:
  sigset_t pipe_;
  sigset_t old_;
  bool wasPending_ = false;
};

// Waits until the descriptor takes bytes again, at most the stall limit from now.
bool WaitUntilWritable(int fd) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + stallLimit;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd target{fd, POLLOUT, 0};
    const int ready = ::poll(&target, 1, static_cast<int>(std::min<int64_t>(left.count(), INT32_MAX)));
    if (ready > 0) return true;  // writable, or an error that the next write reports
    if (ready < 0 && errno != EINTR) return false;
  }
  errno = ETIMEDOUT;
  return false;
}

// File systems that write a block anew wherever it is overwritten (copy-on-write and
// log-structured ones): an overwrite needs as much free room as the text it writes.
bool WritesEveryBlockAnew(int fd) {
  constexpr uint32_t kCopyOnWrite[] = {
      0x9123683E,  // btrfs
      0xCA451A4E,  // bcachefs
      0x2FC12FC1,  // ZFS
      0x3434,      // NILFS
      0xF2F52010,  // F2FS
  };
  struct statfs status {};
  if (::fstatfs(fd, &status) != 0) return false;
  const auto type = static_cast<uint32_t>(status.f_type);
  return std::find(std::begin(kCopyOnWrite), std::end(kCopyOnWrite), type) != std::end(kCopyOnWrite);
}

// Whether the file system's free room, as an ordinary user may use it, holds `size` bytes.
bool FreeRoomHolds(int fd, size_t size) {
  struct statvfs status {};
  if (::fstatvfs(fd, &status) != 0 || status.f_frsize == 0) return false;
  const uint64_t blocks = (size + status.f_frsize - 1) / status.f_frsize;
  return status.f_bavail >= blocks;
}

// Reserves the room of `size` bytes for the file without changing its length, so that a full
// disk shows before a byte of it changes. False only where the file system refuses for want
// of room or of the right; a file system that cannot reserve at all is no failure.
// (posix_fallocate is no choice: where the file system cannot reserve, it writes zeros.)
bool ReserveRoom(int fd, size_t size) {
  if (size == 0) return true;
  while (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) != 0) {
    if (errno == EINTR) continue;
    return errno == EOPNOTSUPP || errno == ENOSYS;
  }
  return true;
}

}  // namespace

void SetStallLimit(std::optional<std::chrono::milliseconds> limit) { stallLimit = limit.value_or(kStallLimit); }

bool WriteAll(int fd, std::string_view bytes, WriteRoom& room, std::optional<off_t> offset) {
  const SigpipeBlocked sigpipeBlocked;
  bool full = false;
  if (room && *room < bytes.size()) {
    bytes = bytes.substr(0, *room);
    full = true;
  }
  while (!bytes.empty()) {
    const ssize_t written =
        offset ? ::pwrite(fd, bytes.data(), bytes.size(), *offset) : ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitUntilWritable(fd)) continue;
      return false;
    }
    if (room) *room -= static_cast<size_t>(written);
    if (offset) *offset += written;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  if (full) errno = ENOSPC;
  return !full;
}

bool WriteInPlace(int fd, std::string_view text, WriteRoom& room) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return false;
  const size_t oldSize = static_cast<size_t>(std::max<off_t>(status.st_size, 0));
  // Where an overwrite takes new blocks, nothing can be reserved for it: the free room decides.
  if (WritesEveryBlockAnew(fd) && !FreeRoomHolds(fd, text.size())) {
    errno = ENOSPC;
    return false;
  }
  bool done = ReserveRoom(fd, text.size());
  // Behind the old end first: without a reservation, a full disk shows here, and the cut back
  // to the old length leaves the old bytes as they were.
  if (done && text.size() > oldSize) done = WriteAll(fd, text.substr(oldSize), room, static_cast<off_t>(oldSize));
  if (!done) {
    // Also gives back what a reservation that failed part way took.
    const int error = errno;
    [[maybe_unused]] const int cut = ::ftruncate(fd, static_cast<off_t>(oldSize));
    errno = error;
    return false;
  }
  return WriteAll(fd, text.substr(0, std::min(oldSize, text.size())), room, 0) &&
         ::ftruncate(fd, static_cast<off_t>(text.size())) == 0 && SyncToDisk(fd);
}

bool SyncToDisk(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP; }

}  // namespace vornik::platform::internal
